// The page: songs chosen or dropped, the options as typed and as a form, the rows of the songs
// converted, and the downloads. Every conversion runs in the worker (worker-source.js), which runs
// the program itself on each song; nothing here decides what becomes of a song.
'use strict';

(() => {
  // The page's own words; the program's messages come from the program, in the same language.
  const words = {
    en: {
      source: 'Source',
      delay: 'Delay (10 ms)',
      detune: 'Detune',
      volume: 'Volume (%)',
      noneChosen: 'No file chosen.',
      chosen: (songs, responses) =>
        `${songs} ${songs === 1 ? 'song' : 'songs'}` +
        (responses ? `, ${responses} response ${responses === 1 ? 'file' : 'files'}` : '') +
        ' chosen.',
      noSongs: 'Choose songs first.',
      none: 'none',
      kill: 'kill',
      ssgVoice: (n) => `SSG voice ${n}`,
      converted: 'converted',
      refused: 'not converted',
      question: 'question',
      yes: 'Yes',
      no: 'No',
      download: (name) => `Download ${name}`,
      facts: 'What the program sees (--info)',
      output: (name, size) => `${name}, ${size} bytes`,
      summary: (done, total, converted) =>
        `${done} of ${total} ${total === 1 ? 'song' : 'songs'} done, ${converted} converted.`,
      working: 'Converting…',
      answeredNo: 'answered No',
    },
    ja: {
      intro: 'OPN の曲 (KIV) を OPNA の曲に、このブラウザの中で変換します。ファイルはどこにも送られません。',
      songs: '曲',
      drop: '曲 (.KIV) とレスポンスファイル (.RES) をここに落とすか、選んでください：',
      chooseFiles: 'ファイルを選ぶ',
      chooseFolder: 'フォルダを選ぶ',
      settings: '設定',
      options: 'オプション (Options)',
      optionHint: 'コマンドラインと同じ書き方です。下のフォームも同じ設定を示します。',
      channels: '追加するチャンネル',
      source: '元',
      delay: 'ディレイ (10 ms)',
      detune: 'デチューン',
      volume: '音量 (%)',
      voiceMap: '音色の対応 (SSG 音色から FM 音色へ)',
      k86: '出力を .K86 と名付ける (/C)',
      x86: '８６データも尋ねずに変換する (/X)',
      results: '結果',
      convert: '変換 (Convert)',
      downloadAll: 'すべてダウンロード (Download all)',
      saveSettings: '設定を保存 (Save settings)',
      footer: 'FMWIDEN 1.03、MIT ライセンス。フォルダごと保存すればオフラインでも使えます。',
      title: 'FMWIDEN（ブラウザ版）',
      progress: '進み具合',
      noneChosen: 'ファイルが選ばれていません。',
      chosen: (songs, responses) =>
        `曲 ${songs} 個` + (responses ? `、レスポンスファイル ${responses} 個` : '') + 'を選びました。',
      noSongs: '先に曲を選んでください。',
      none: 'なし',
      kill: 'kill',
      ssgVoice: (n) => `SSG 音色 ${n}`,
      converted: '変換済み',
      refused: '変換せず',
      question: '質問',
      yes: 'はい (Yes)',
      no: 'いいえ (No)',
      download: (name) => `${name} をダウンロード`,
      facts: 'プログラムの見たもの (--info)',
      output: (name, size) => `${name}、${size} バイト`,
      summary: (done, total, converted) => `${total} 曲中 ${done} 曲を処理、${converted} 曲を変換しました。`,
      working: '変換中…',
      answeredNo: 'いいえと答えました',
    },
  };
  let language = 'en';
  const say = (key, ...args) => {
    const text = (words[language] && words[language][key]) || words.en[key];
    return typeof text === 'function' ? text(...args) : text;
  };

  const $ = (id) => document.getElementById(id);
  const worker = new Worker(URL.createObjectURL(
      new Blob([self.fmwidenWorkerSource], {type: 'text/javascript'})));

  // Requests that the worker answers, by number.
  let nextRequest = 1;
  const pending = new Map();
  const ask = (message) => new Promise((resolve) => {
    const id = nextRequest++;
    pending.set(id, resolve);
    worker.postMessage({...message, id});
  });

  // The files chosen: songs in the order chosen, response files beside them.
  let files = [];
  const isResponseFile = (name) => /\.res$/i.test(name);
  const songs = () => files.filter((file) => !isResponseFile(file.name));

  // The settings of the options as they stand, from the program.
  let settings = null;

  // ---- the options field and the form -------------------------------------------------------

  const optionsField = $('options');
  // The field splits at blanks, as a command line does; a run in double quotes is one token
  // with its blanks ("/@MY SONGS.RES"), the quotes themselves no part of it.
  const tokensOf = (text) => {
    const tokens = [];
    let token = null;
    let quoted = false;
    for (const c of text) {
      if (c === '"') {
        quoted = !quoted;
        token ??= '';
      } else if (!quoted && /\s/.test(c)) {
        if (token !== null) tokens.push(token);
        token = null;
      } else {
        token = (token ?? '') + c;
      }
    }
    if (token !== null) tokens.push(token);
    return tokens.filter((each) => each !== '');
  };
  const fieldText = (tokens) =>
    tokens.map((token) => (/\s/.test(token) ? `"${token}"` : token)).join(' ');
  const letterOf = (token) =>
    /^[/-]/.test(token) && token.length > 1 ? token[1].toUpperCase() : '';
  const lastSong = () => {
    const chosen = songs();
    return chosen.length ? chosen[chosen.length - 1].name : '';
  };

  async function readOptions() {
    const tokens = tokensOf(optionsField.value);
    const answer = await ask({type: 'settings', tokens, song: lastSong()});
    // A later edit has asked again meanwhile.
    if (JSON.stringify(tokensOf(optionsField.value)) !== JSON.stringify(tokens)) return answer;
    settings = answer;
    const messages = answer.warnings.trim();
    $('option-messages').textContent = messages;
    optionsField.setAttribute('aria-invalid', messages !== '' ? 'true' : 'false');
    showSettings(answer.settings);
    return answer;
  }

  const sourceChoices = () => [
    {value: '0', label: say('none')},
    {value: '1', label: 'FM1'}, {value: '2', label: 'FM2'}, {value: '3', label: 'FM3'},
    {value: '4', label: 'SSG1'}, {value: '5', label: 'SSG2'}, {value: '6', label: 'SSG3'},
    {value: 'A', label: `SSG1 ${say('kill')}`}, {value: 'B', label: `SSG2 ${say('kill')}`},
    {value: 'C', label: `SSG3 ${say('kill')}`},
  ];
  const sourceValue = (target) =>
    target.extendedFm ? 'ABC'[target.source - 4] : String(target.source);

  function numberInput(id, min, max, label) {
    const input = document.createElement('input');
    Object.assign(input, {type: 'number', id, min, max, step: 1, required: true});
    input.setAttribute('aria-label', label);
    input.inputMode = 'numeric';
    return input;
  }

  function buildForm() {
    const rows = $('target-rows');
    rows.textContent = '';
    ['FM4', 'FM5', 'FM6'].forEach((name, t) => {
      const head = document.createElement('span');
      head.className = 'channel';
      head.textContent = name;
      const source = document.createElement('select');
      source.id = `source-${t}`;
      source.setAttribute('aria-label', `${name} ${say('source')}`);
      for (const choice of sourceChoices()) {
        // FM4 always has a source: the targets in use run from FM4 on.
        if (t === 0 && choice.value === '0') continue;
        source.add(new Option(choice.label, choice.value));
      }
      rows.append(head, source,
                  numberInput(`delay-${t}`, 0, 99, `${name} ${say('delay')}`),
                  numberInput(`detune-${t}`, -128, 127, `${name} ${say('detune')}`),
                  numberInput(`volume-${t}`, 0, 255, `${name} ${say('volume')}`));
    });
    const voices = $('voice-map');
    voices.textContent = '';
    for (let v = 0; v < 22; ++v) {
      const label = document.createElement('label');
      const text = document.createElement('span');
      text.textContent = v === 21 ? '21+' : String(v);
      const input = numberInput(`voice-${v}`, 0, 255, say('ssgVoice', v === 21 ? '21+' : v));
      label.append(text, input);
      voices.append(label);
    }
  }

  function showSettings(shown) {
    shown.targets.forEach((target, t) => {
      $(`source-${t}`).value = sourceValue(target);
      $(`delay-${t}`).value = target.delay;
      $(`detune-${t}`).value = target.detune;
      $(`volume-${t}`).value = target.volume;
      // A target after one without a source cannot have one.
      $(`source-${t}`).disabled = t > 0 && shown.targets[t - 1].source === 0;
    });
    shown.voiceMap.forEach((fmVoice, v) => {
      $(`voice-${v}`).value = fmVoice;
    });
    $('k86').checked = shown.changeExtension;
    $('x86').checked = !shown.confirm86Data;
  }

  const formNumber = (id, fallback) => {
    const value = Number.parseInt($(id).value, 10);
    return Number.isNaN(value) ? fallback : value;
  };

  // The token that gives the form's value of one option, against the settings of the other
  // tokens (base); none when those give it already.
  function tokenFor(letter, base) {
    const targets = base.targets;
    const list = (field) => [0, 1, 2].map((t) => formNumber(`${field}-${t}`, targets[t][field]));
    const differs = (field) => list(field).some((value, t) => value !== targets[t][field]);
    switch (letter) {
      case 'E': return differs('delay') ? `/E${list('delay').join(',')}` : null;
      case 'D': return differs('detune') ? `/D${list('detune').join(',')}` : null;
      case 'V': return differs('volume') ? `/V${list('volume').join(',')}` : null;
      case 'T': {
        const chosen = [];
        for (let t = 0; t < 3; ++t) {
          const value = $(`source-${t}`).value;
          if (value === '0') break;
          chosen.push(value);
        }
        const given = base.targets.map(sourceValue);
        const same = [0, 1, 2].every((t) => (chosen[t] || '0') === given[t]);
        return same ? null : `/T${chosen.join(',')}`;
      }
      case 'S': {
        const pairs = base.voiceMap
            .map((fmVoice, v) => [v, formNumber(`voice-${v}`, fmVoice), fmVoice])
            .filter(([, wanted, given]) => wanted !== given)
            .map(([v, wanted]) => `${v}-${wanted}`);
        return pairs.length ? `/S${pairs.join(',')}` : null;
      }
      case 'C': return $('k86').checked && !base.changeExtension ? '/C' : null;
      case 'X': return $('x86').checked && base.confirm86Data ? '/X' : null;
    }
    return null;
  }

  // A change in the form rewrites that option in the field: its tokens there go, and one token
  // with the form's values goes at the end, where it wins over what comes before it.
  async function formChanged(letter) {
    const kept = tokensOf(optionsField.value).filter((token) => letterOf(token) !== letter);
    const base = await ask({type: 'settings', tokens: kept, song: lastSong()});
    const token = tokenFor(letter, base.settings);
    optionsField.value = fieldText([...kept, ...(token ? [token] : [])]);
    await readOptions();
  }

  function watchForm() {
    for (let t = 0; t < 3; ++t) {
      $(`source-${t}`).addEventListener('change', () => formChanged('T'));
      for (const [field, letter] of [['delay', 'E'], ['detune', 'D'], ['volume', 'V']]) {
        $(`${field}-${t}`).addEventListener('change', () => formChanged(letter));
      }
    }
    for (let v = 0; v < 22; ++v) $(`voice-${v}`).addEventListener('change', () => formChanged('S'));
    $('k86').addEventListener('change', () => formChanged('C'));
    $('x86').addEventListener('change', () => formChanged('X'));
    let typing = null;
    optionsField.addEventListener('input', () => {
      clearTimeout(typing);
      typing = setTimeout(readOptions, 150);
    });
    optionsField.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') $('convert').click();
    });
  }

  // ---- choosing files -----------------------------------------------------------------------

  async function choose(fileList) {
    // A folder brings every file in it; only songs and response files are of use.
    const wanted = [...fileList].filter((file) =>
      !file.webkitRelativePath || /\.(kiv|k86|res)$/i.test(file.name));
    const chosen = await Promise.all(wanted.map(async (file) =>
      ({name: file.name, bytes: new Uint8Array(await file.arrayBuffer())})));
    if (chosen.length === 0) return;
    // A file chosen again under the same name replaces the one before.
    const names = new Set(chosen.map((file) => file.name.toUpperCase()));
    files = [...files.filter((file) => !names.has(file.name.toUpperCase())), ...chosen];
    worker.postMessage({type: 'files', files});
    // A response file chosen is read as /@ reads it, at the start of the options.
    const tokens = tokensOf(optionsField.value);
    const present = new Set(tokens.map((token) => token.toUpperCase()));
    const responses = chosen.filter((file) => isResponseFile(file.name))
        .map((file) => `/@${file.name}`)
        .filter((token) => !present.has(token.toUpperCase()));
    optionsField.value = fieldText([...responses, ...tokens]);
    const responseCount = files.length - songs().length;
    $('chosen').textContent = say('chosen', songs().length, responseCount);
    await readOptions();
  }

  $('choose-files').addEventListener('click', () => $('files').click());
  $('choose-folder').addEventListener('click', () => $('folder').click());
  for (const id of ['files', 'folder']) {
    $(id).addEventListener('change', async (event) => {
      await choose(event.target.files);
      event.target.value = '';
    });
  }
  const drop = $('drop');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    choose(event.dataTransfer.files);
  });
  // Dropped next to the field, a file would otherwise be opened in place of the page.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());

  // ---- converting and the rows --------------------------------------------------------------

  let batch = 0;
  let batchTokens = [];
  let rows = [];  // per song: its row's element and what the worker said of it

  function download(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  function makeRow(song, index) {
    const item = document.createElement('li');
    const article = document.createElement('article');
    article.setAttribute('aria-labelledby', `row-${index}-name`);
    const name = document.createElement('h3');
    name.id = `row-${index}-name`;
    name.textContent = song;
    article.append(name);
    item.append(article);
    $('rows').append(item);
    return {song, article, result: null};
  }

  function showRow(index, result) {
    const row = rows[index];
    row.result = result;
    const article = row.article;
    article.replaceChildren(article.firstChild);
    article.dataset.state = result.state;
    const status = document.createElement('p');
    status.className = 'status';
    const badge = document.createElement('strong');
    badge.textContent = say(result.state === 'converted' ? 'converted' :
                            result.state === 'question' ? 'question' : 'refused');
    status.append(badge, ' ', result.message || '');
    article.append(status);
    if (result.outputName) {
      const output = document.createElement('p');
      output.className = 'output';
      output.textContent = '→ ' + (result.state === 'converted' ?
          say('output', result.outputName, result.size) : result.outputName);
      article.append(output);
    }
    if (result.state === 'refused' && result.diagnostics) {
      const reason = document.createElement('p');
      reason.className = 'reason';
      reason.textContent = result.diagnostics.trim();
      article.append(reason);
    }
    if (result.state === 'question') {
      const answers = document.createElement('div');
      answers.className = 'buttons';
      const yes = document.createElement('button');
      yes.type = 'button';
      yes.textContent = say('yes');
      yes.addEventListener('click', () => answer(index, true));
      const no = document.createElement('button');
      no.type = 'button';
      no.textContent = say('no');
      no.addEventListener('click', () => answer(index, false));
      answers.append(yes, no);
      article.append(answers);
    }
    if (result.state === 'converted') {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([result.bytes]));
      link.download = result.outputName;
      link.textContent = say('download', result.outputName);
      article.append(link);
    }
    // The report is asked for when it is first opened: a batch of many songs needs it for few.
    const details = document.createElement('details');
    const summary = document.createElement('summary');
    summary.textContent = say('facts');
    const facts = document.createElement('pre');
    details.append(summary, facts);
    details.addEventListener('toggle', async () => {
      if (!details.open || facts.textContent !== '') return;
      const answer = await ask({type: 'facts', song: row.song, tokens: batchTokens});
      facts.textContent = answer.facts;
      details.dataset.loaded = 'true';
    });
    article.append(details);
    updateSummary();
  }

  // After an answer the row is made anew: the focus goes to its first control, so that the
  // keyboard stays in the row.
  let answered = -1;
  function focusRow(index) {
    const control = rows[index].article.querySelector('button, a, summary');
    if (control) control.focus();
  }

  function answer(index, yes) {
    const row = rows[index];
    const held = row.result;
    if (!yes) {
      // The run has answered N already: what it said then is how the song went.
      showRow(index, {...held, state: 'refused', message: held.messageAfterNo});
      focusRow(index);
      return;
    }
    answered = index;
    worker.postMessage({type: 'answer', index, song: row.song, tokens: batchTokens,
                        answers: (held.answers || '') + 'Y', batch});
  }

  function updateSummary() {
    const done = rows.filter((row) => row.result).length;
    const converted = rows.filter((row) => row.result && row.result.state === 'converted').length;
    $('summary').textContent = rows.length ? say('summary', done, rows.length, converted) : '';
    $('download-all').disabled = converted === 0;
  }

  $('convert').addEventListener('click', async () => {
    const chosen = songs();
    if (chosen.length === 0) {
      $('summary').textContent = say('noSongs');
      return;
    }
    await readOptions();
    batch += 1;
    batchTokens = tokensOf(optionsField.value);
    $('rows').textContent = '';
    rows = chosen.map((file, index) => makeRow(file.name, index));
    const progress = $('progress');
    progress.max = chosen.length;
    progress.value = 0;
    progress.hidden = false;
    $('convert').disabled = true;
    $('summary').textContent = say('working');
    worker.postMessage({type: 'convert', songs: chosen.map((file) => file.name),
                        tokens: batchTokens, batch});
  });

  $('download-all').addEventListener('click', () => {
    const entries = {};
    for (const row of rows) {
      if (row.result && row.result.state === 'converted') {
        entries[row.result.outputName] = [row.result.bytes, {level: 6}];
      }
    }
    download('fmwiden-outputs.zip', fflate.zipSync(entries));
  });

  $('save-settings').addEventListener('click', async () => {
    const answer = await readOptions();
    download(answer.responseFileName, new TextEncoder().encode(answer.responseFile));
  });

  worker.onmessage = (event) => {
    const message = event.data;
    if (message.id && pending.has(message.id)) {
      pending.get(message.id)(message);
      pending.delete(message.id);
    } else if (message.type === 'row' && message.batch === batch && rows[message.index]) {
      showRow(message.index, message.row);
      if (message.total) $('progress').value = message.done;
      if (message.index === answered) {
        answered = -1;
        focusRow(message.index);
      }
    } else if (message.type === 'converted' && message.batch === batch) {
      $('progress').hidden = true;
      $('convert').disabled = false;
      document.body.dataset.converted = String(batch);
    }
  };

  // The worker itself failed (the module could not start, or ran out of memory): said where the
  // conversion's progress stands, and Convert can be pressed again.
  worker.onerror = (event) => {
    $('summary').textContent = `fmwiden: ${event.message || 'the converter stopped'}`;
    $('progress').hidden = true;
    $('convert').disabled = false;
  };

  async function start() {
    const languages = navigator.languages && navigator.languages.length ?
        [...navigator.languages] : [navigator.language || 'en'];
    language = (await ask({type: 'language', languages})).language;
    document.documentElement.lang = language;
    if (language !== 'en') {
      for (const element of document.querySelectorAll('[data-text]')) {
        const text = words[language] && words[language][element.dataset.text];
        if (typeof text === 'string') element.textContent = text;
      }
      for (const element of document.querySelectorAll('[data-label]')) {
        const text = words[language] && words[language][element.dataset.label];
        if (typeof text === 'string') element.setAttribute('aria-label', text);
      }
      if (words[language] && words[language].title) document.title = words[language].title;
    }
    buildForm();
    watchForm();
    await readOptions();
    document.body.dataset.ready = 'true';
  }
  start();
})();
