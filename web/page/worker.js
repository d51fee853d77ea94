// The worker of the page: runs the program's module (createFmwidenModule, put before this script
// in the worker's source) on the songs the page sends, one run of the program per song, as
// `fmwiden SONG.KIV options` would on a command line, and posts back each song's row.
'use strict';

let module = null;
const ready = createFmwidenModule().then((created) => {
  module = created;
});

// The songs and response files chosen, and the outputs of the last conversion.
let inputs = [];
let written = new Map();  // output path, upper-cased -> the song that wrote it, and its path

function call(name, ...args) {
  const types = args.map(() => 'string');
  return module.ccall(name, 'string', types, args);
}

function run(args, answers = '') {
  return JSON.parse(call('fw_run', args.join('\n'), answers));
}

function putInputs() {
  module.ccall('fw_clear', null, [], []);
  for (const file of inputs) {
    const pointer = module._malloc(Math.max(file.bytes.length, 1));
    module.HEAPU8.set(file.bytes, pointer);
    module.ccall('fw_put', null, ['string', 'number', 'number'],
                 [file.name, pointer, file.bytes.length]);
    module._free(pointer);
  }
  written = new Map();
}

function fileBytes(path) {
  const size = module.ccall('fw_file', 'number', ['string'], [path]);
  if (size < 0) return null;
  const pointer = module.ccall('fw_file_bytes', 'number', [], []);
  return module.HEAPU8.slice(pointer, pointer + size);
}

// Names are one name to the folder when they differ in the case of ASCII letters alone.
function oneName(path) {
  return path.replace(/[a-z]/g, (letter) => letter.toUpperCase());
}

// The name after the folder: what the page shows.
function leaf(path) {
  return path.slice(path.lastIndexOf('/') + 1);
}

// Whether /C, not given, would give two songs whose outputs meet outputs of their own: their names
// differ beyond the first character, as the program's reason says.
function apartUnderK86(song, earlier, tokens) {
  if (tokens.some((token) => /^[-/][cC]$/.test(token))) return false;
  const k86 = (file) => oneName(leaf(file).replace(/\.[^.]*$/, '') + '.K86');
  return k86(song) !== k86(earlier);
}

// What the look (--info) tells of the song, as JSON.
function look(song, tokens) {
  return JSON.parse(run(['--info', '--json', song, ...tokens]).output || '[]')[0] || null;
}

// The message the console shows last: what it says after the name of the song, one line.
function lastMessage(lines) {
  const shown = lines.split('\n').map((line) => line.trim()).filter((line) => line !== '');
  const names = /^(OPN to OPNA|Source|Destination|Filename|\(Resp\. File)/;
  let start = shown.length;
  while (start > 0 && !names.test(shown[start - 1])) --start;
  return shown.slice(start).join(' ');
}

function convertSong(song, tokens, answers) {
  const report = look(song, tokens);
  const row = {song, answers, outputName: null, size: null, bytes: null};
  const outputPath = report && report.output ? report.output.file : null;
  if (outputPath) row.outputName = leaf(outputPath);
  // Within one conversion an output is written once, as in the program's run of several files:
  // a later song whose output name an earlier one took is not converted, in the program's words.
  const earlier = outputPath ? written.get(oneName(outputPath)) : undefined;
  if (earlier !== undefined && earlier.song !== song) {
    row.state = 'refused';
    const words = call('fw_translate', '出力ファイル名が、先に変換した次のファイルと同じです');
    row.message = `${words} ${earlier.file}`;
    row.diagnostics = `fmwiden: ${song}: failed: its output ${outputPath} was already written ` +
        `from ${earlier.file} in this run` +
        (apartUnderK86(song, earlier.file, tokens)
          ? '; /C names each output after its whole input (.K86)'
          : '');
    return row;
  }
  const result = run([song, ...tokens], answers);
  row.exitCode = result.exitCode;
  row.lines = result.lines;
  // What the run says of the options is said next to the field; the row keeps what names the song.
  row.diagnostics = result.diagnostics.split('\n')
      .filter((line) => line.startsWith(`fmwiden: ${song}: `)).join('\n');
  row.message = lastMessage(result.lines) || row.diagnostics;
  if (result.asked) {
    row.state = 'question';
    row.question = result.question;
    // Answered No, the song goes as the run went.
    row.messageAfterNo = row.message;
    row.message = lastMessage(result.question);
  } else if (result.exitCode === 0 && outputPath) {
    row.bytes = fileBytes(outputPath);
    row.state = row.bytes ? 'converted' : 'refused';
    if (row.bytes) {
      row.size = row.bytes.length;
      written.set(oneName(outputPath), {song, file: report.file});
    }
  } else {
    row.state = 'refused';
  }
  return row;
}

onmessage = async (event) => {
  await ready;
  const request = event.data;
  if (request.type === 'language') {
    postMessage({type: 'language', id: request.id,
                 language: call('fw_language', request.languages.join('\n'))});
  } else if (request.type === 'files') {
    inputs = request.files;
    putInputs();
  } else if (request.type === 'settings') {
    const answer = JSON.parse(call('fw_settings', request.tokens.join('\n'), request.song || ''));
    postMessage({type: 'settings', id: request.id, ...answer});
  } else if (request.type === 'facts') {
    postMessage({type: 'facts', id: request.id,
                 facts: run(['--info', request.song, ...request.tokens]).output});
  } else if (request.type === 'convert') {
    putInputs();
    request.songs.forEach((song, index) => {
      const row = convertSong(song, request.tokens, '');
      postMessage({type: 'row', batch: request.batch, index, done: index + 1,
                   total: request.songs.length, row},
                  row.bytes ? [row.bytes.buffer] : []);
    });
    postMessage({type: 'converted', batch: request.batch});
  } else if (request.type === 'answer') {
    const row = convertSong(request.song, request.tokens, request.answers);
    postMessage({type: 'row', batch: request.batch, index: request.index, row},
                row.bytes ? [row.bytes.buffer] : []);
  }
};
