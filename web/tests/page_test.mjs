// The page in a real browser (Debian's chromium, headless, driven by puppeteer-core), opened from
// file:// as a user opens the built folder: generated songs, a damaged one, 86 data and a response
// file chosen, options set in the field and in the form, converted; the zip of Download all and
// the response file of Save settings compared byte for byte with what the native program writes
// for the same options; a question answered No and then Yes; no request leaving the page; the
// page used with the keyboard alone; a song dropped, in Japanese; screenshots at 1280x800 and
// 390x844.
//
//   node page_test.mjs --fmwiden build/fmwiden --songgen build/songgen --site build-web/site \
//     --work DIR
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync}
  from 'node:fs';
import {join, resolve} from 'node:path';
import {pathToFileURL} from 'node:url';
import {unzipSync} from 'fflate';
import puppeteer from 'puppeteer-core';

const options = {};
for (let i = 2; i < process.argv.length; i += 2) {
  options[process.argv[i].replace(/^--/, '')] = resolve(process.argv[i + 1]);
}
const {fmwiden, songgen, site, work} = options;
const browserPath = process.env.FMWIDEN_CHROMIUM || '/usr/bin/chromium';
rmSync(work, {recursive: true, force: true});
const songs = join(work, 'songs');
const downloads = join(work, 'downloads');
const shots = join(work, 'screenshots');
for (const folder of [songs, downloads, shots]) mkdirSync(folder, {recursive: true});

// ---- the songs, and what the native program makes of them ---------------------------------

for (const [name, size, seed] of [['ALPHA.KIV', 1500, 1], ['BRAVO.KIV', 6000, 2],
  ['CHARLIE.KIV', 12000, 3], ['ZULU.KIV', 3000, 4], ['X1.KIV', 2000, 5], ['Y1.KIV', 2500, 6]]) {
  execFileSync(songgen, ['sized', String(size), String(seed), join(songs, name)]);
}
// Cut short: its channels' lengths no longer add up.
writeFileSync(join(songs, 'BROKEN.KIV'), readFileSync(join(songs, 'BRAVO.KIV')).subarray(0, 3000));
// 86 data fed back: the output of a song, under a name of its own.
const fedBack = join(work, 'fed-back');
mkdirSync(fedBack);
execFileSync(fmwiden, [join(songs, 'ALPHA.KIV'), '/NM', `/O${fedBack}`]);
copyFileSync(join(fedBack, '_LPHA.KIV'), join(songs, 'AGAIN.KIV'));
writeFileSync(join(songs, 'LOUD.RES'), '; louder echoes\r\n/V120,110\r\n/D3\r\n');
// The order of choosing, which is the order of the rows; the last song names the response file.
const chosen = ['ALPHA.KIV', 'AGAIN.KIV', 'BROKEN.KIV', 'BRAVO.KIV', 'CHARLIE.KIV', 'LOUD.RES',
  'X1.KIV', 'Y1.KIV', 'ZULU.KIV'];

// One run of the native program per song in a folder of its own copies of the inputs, as the page
// runs one per song; extra: further arguments.
function native(song, tokens, extra = []) {
  const folder = join(work, 'native', `${song}-${extra.join('')}`.replace(/[^A-Za-z0-9.-]/g, '_'));
  const out = join(folder, 'out');
  rmSync(folder, {recursive: true, force: true});
  mkdirSync(out, {recursive: true});
  for (const file of chosen) copyFileSync(join(songs, file), join(folder, file));
  const run = spawnSync(fmwiden, [song, ...tokens, ...extra, '/NM', '/Oout'],
                        {cwd: folder, encoding: 'utf8', env: {...process.env, LANGUAGE: 'en'}});
  const outputs = {};
  for (const name of readdirSync(out)) outputs[name] = readFileSync(join(out, name));
  return {status: run.status, stderr: run.stderr, outputs};
}

// ---- the browser ----------------------------------------------------------------------------

const browser = await puppeteer.launch({
  executablePath: browserPath,
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-extensions'],
});
const pageUrl = pathToFileURL(join(site, 'index.html')).href;
const siteUrl = pathToFileURL(site).href + '/';
const requestsOut = [];

async function openPage({width = 1280, height = 800, languages = null, scheme = 'light'} = {}) {
  const page = await browser.newPage();
  await page.setViewport({width, height});
  await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
  if (languages) {
    await page.evaluateOnNewDocument((list) => {
      Object.defineProperty(navigator, 'languages', {get: () => list});
      Object.defineProperty(navigator, 'language', {get: () => list[0]});
    }, languages);
  }
  // Everything the page asks for must come from its own folder or from itself.
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    if (url.startsWith(siteUrl) || url.startsWith('blob:') || url.startsWith('data:')) {
      request.continue();
    } else {
      requestsOut.push(url);
      request.abort();
    }
  });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.errors = errors;
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  await page.goto(pageUrl);
  await page.waitForSelector('body[data-ready="true"]');
  return page;
}

// A file the browser has finished downloading: it stays, so the test waits for it.
async function downloaded(name) {
  const path = join(downloads, name);
  for (let i = 0; i < 600 && !(existsSync(path) && !existsSync(path + '.crdownload')); ++i) {
    await new Promise((done) => setTimeout(done, 50));
  }
  assert.ok(existsSync(path), `${name} was not downloaded`);
  return readFileSync(path);
}

const rowOf = (page, song) => page.$(`::-p-aria([name="${song}"][role="article"])`);
const rowState = (page, song) => page.$eval(
    `::-p-aria([name="${song}"][role="article"])`,
    (row) => ({state: row.dataset.state, text: row.innerText}));
async function convertAndWait(page) {
  const before = await page.evaluate(() => Number(document.body.dataset.converted || 0));
  await (await page.$('::-p-aria([name="Convert"][role="button"])')).click();
  await page.waitForFunction((n) => Number(document.body.dataset.converted || 0) > n, {}, before);
}

const failures = [];
async function check(name, body) {
  try {
    await body();
    console.log(`ok - ${name}`);
  } catch (error) {
    failures.push(name);
    console.log(`not ok - ${name}\n${error.stack}`);
  }
}

let tokens = [];
const page = await openPage();

await check('options typed and set in the form meet in the Options field', async () => {
  const input = await page.$('#files');
  await input.uploadFile(...chosen.map((name) => join(songs, name)));
  await page.waitForFunction(() => document.getElementById('options').value.includes('/@LOUD.RES'));
  const field = await page.$('::-p-aria([name="Options"][role="textbox"])');
  await field.click({clickCount: 3});
  await field.type('/@LOUD.RES /T1,2,A /E10,20 /Z9');
  // The program's warning for /Z9 appears next to the field, and the form follows the field.
  await page.waitForFunction(() =>
    document.getElementById('option-messages').textContent.includes('/Z9'));
  await page.waitForFunction(() => document.getElementById('delay-1').value === '20' &&
    document.getElementById('source-2').value === 'A' &&
    document.getElementById('volume-0').value === '120');
  // The form changes the field: FM6's volume, and an entry of the voice map.
  await page.$eval('#volume-2', (input) => {
    input.value = '60';
    input.dispatchEvent(new Event('change'));
  });
  await page.waitForFunction(() =>
    document.getElementById('options').value.includes('/V120,110,60'));
  await page.$eval('#voice-3', (input) => {
    input.value = '40';
    input.dispatchEvent(new Event('change'));
  });
  await page.waitForFunction(() => document.getElementById('options').value.includes('/S3-40'));
  tokens = (await page.$eval('#options', (input) => input.value)).split(/\s+/);
  assert.deepEqual(tokens, ['/@LOUD.RES', '/T1,2,A', '/E10,20', '/Z9', '/V120,110,60', '/S3-40']);
});

await check('every output in the zip is the native program\'s, byte for byte', async () => {
  await convertAndWait(page);
  // The rows in sight: a song converted, a question and a refusal.
  await page.$eval('#results-heading', (heading) => heading.scrollIntoView());
  await page.screenshot({path: join(shots, 'page-1280x800.png')});
  await (await page.$('::-p-aria([name="Download all"][role="button"])')).click();
  const zip = unzipSync(new Uint8Array(await downloaded('fmwiden-outputs.zip')));
  const expected = {};
  for (const song of ['ALPHA.KIV', 'BRAVO.KIV', 'CHARLIE.KIV', 'X1.KIV', 'ZULU.KIV']) {
    Object.assign(expected, native(song, tokens).outputs);
  }
  assert.deepEqual(Object.keys(zip).sort(), Object.keys(expected).sort());
  for (const [name, bytes] of Object.entries(expected)) {
    assert.ok(Buffer.from(zip[name]).equals(bytes), `${name} differs from the native output`);
  }
  const row = await rowState(page, 'BRAVO.KIV');
  assert.equal(row.state, 'converted');
  assert.match(row.text, new RegExp(`_RAVO\\.KIV, ${expected['_RAVO.KIV'].length} bytes`));
});

await check('the damaged song is refused with the program\'s reason', async () => {
  const row = await rowState(page, 'BROKEN.KIV');
  assert.equal(row.state, 'refused');
  const reason = native('BROKEN.KIV', tokens);
  assert.equal(reason.status, 1);
  const line = reason.stderr.split('\n').find((text) => text.startsWith('fmwiden: BROKEN.KIV: '));
  assert.match(line, /refused: damaged/);
  assert.ok(row.text.includes(line), `${row.text} lacks ${line}`);
});

await check('an output name taken earlier in the conversion is not written again', async () => {
  // The program's run of both songs says so of the second; the page's folder is /songs.
  const folder = join(work, 'native', 'batch');
  rmSync(folder, {recursive: true, force: true});
  mkdirSync(folder, {recursive: true});
  for (const file of chosen) copyFileSync(join(songs, file), join(folder, file));
  const batch = spawnSync(fmwiden, ['X1.KIV', 'Y1.KIV', ...tokens, '/P', '/NM'],
                          {cwd: folder, encoding: 'utf8', env: {...process.env, LANGUAGE: 'en'}});
  const line = batch.stderr.split('\n').find((text) => text.startsWith('fmwiden: Y1.KIV: '));
  assert.match(line, /was already written from .* in this run; \/C names each output/);
  const row = await rowState(page, 'Y1.KIV');
  assert.equal(row.state, 'refused');
  const inPage = line.replaceAll(`${folder}/`, '/songs/');
  assert.ok(row.text.includes(inPage), `${row.text} lacks ${inPage}`);
});

await check('the --info facts open under the row', async () => {
  const row = await rowOf(page, 'ALPHA.KIV');
  const summary = await row.$('summary');
  await summary.click();
  await row.waitForSelector('details[data-loaded="true"]');
  const facts = await row.$eval('details pre', (pre) => pre.innerText);
  assert.match(facts, /FM6: SSG1 as Extended FM, delay 20 \(200 ms\), detune 3, volume 60 %/);
});

await check('a question answered No, and in the next conversion Yes', async () => {
  let row = await rowState(page, 'AGAIN.KIV');
  assert.equal(row.state, 'question');
  const again = await rowOf(page, 'AGAIN.KIV');
  await (await again.$('::-p-aria([name="No"][role="button"])')).click();
  await page.waitForFunction(() =>
    document.querySelector('[aria-labelledby="row-1-name"]').dataset.state === 'refused');
  row = await rowState(page, 'AGAIN.KIV');
  assert.match(row.text, /AGAIN.KIV: not converted: already 86 data; answered N/);

  await convertAndWait(page);
  const asked = await rowOf(page, 'AGAIN.KIV');
  await (await asked.$('::-p-aria([name="Yes"][role="button"])')).click();
  await page.waitForFunction(() =>
    document.querySelector('[aria-labelledby="row-1-name"]').dataset.state === 'converted');
  const link = await (await rowOf(page, 'AGAIN.KIV')).$('a[download]');
  const name = await link.evaluate((a) => a.download);
  await link.click();
  const expected = native('AGAIN.KIV', tokens, ['/X']).outputs;
  assert.deepEqual(Object.keys(expected), [name]);
  assert.ok((await downloaded(name)).equals(expected[name]));
});

await check('Save settings downloads the response file /R writes', async () => {
  await (await page.$('::-p-aria([name="Save settings"][role="button"])')).click();
  const expected = native('ZULU.KIV', tokens, ['/R']).outputs['ZULU.RES'];
  assert.ok(expected, 'the native program wrote no ZULU.RES');
  assert.ok((await downloaded('ZULU.RES')).equals(expected));
});

await check('at 390x844 nothing is wider than the screen', async () => {
  await page.setViewport({width: 390, height: 844});
  await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'dark'}]);
  const wide = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(wide <= 390, `the page is ${wide} pixels wide`);
  await page.screenshot({path: join(shots, 'page-390x844-dark.png')});
  await page.screenshot({path: join(shots, 'page-390x844-dark-full.png'), fullPage: true});
});
assert.deepEqual(page.errors, []);

await check('the keyboard alone chooses, converts and downloads', async () => {
  rmSync(join(downloads, '_LPHA.KIV'), {force: true});
  const keys = await openPage({width: 390, height: 844});
  const focused = () => keys.evaluate(() => {
    const element = document.activeElement;
    return element.getAttribute('aria-label') || element.id || element.textContent.trim();
  });
  // Tab until the wanted control has the focus.
  const tabTo = async (wanted) => {
    const seen = [];
    for (let i = 0; i < 80; ++i) {
      seen.push(await focused());
      if (seen[seen.length - 1] === wanted) return;
      await keys.keyboard.press('Tab');
    }
    throw new Error(`Tab never reached ${wanted}: ${seen.join(' | ')}`);
  };
  await tabTo('choose-files');
  const choosing = keys.waitForFileChooser();
  // The browser takes the chooser over only once it has heard of the wait: a call after it
  // returns when the browser has.
  await keys.evaluate(() => 0);
  await keys.keyboard.press('Enter');
  const chooser = await choosing;
  await chooser.accept([join(songs, 'ALPHA.KIV')]);
  await keys.waitForFunction(() => document.getElementById('chosen').textContent.startsWith('1 '));
  await tabTo('options');
  await keys.keyboard.type('/E10,20');
  await tabTo('FM4 Source');
  await keys.keyboard.press('ArrowDown');  // FM1 to FM2
  await keys.waitForFunction(() => document.getElementById('options').value === '/E10,20 /T2,2,3');
  await tabTo('convert');
  await keys.keyboard.press('Space');
  await keys.waitForFunction(() => document.body.dataset.converted === '1');
  await tabTo('Download _LPHA.KIV');
  await keys.keyboard.press('Enter');
  const expected = native('ALPHA.KIV', ['/E10,20', '/T2,2,3']).outputs['_LPHA.KIV'];
  assert.ok((await downloaded('_LPHA.KIV')).equals(expected));
  await keys.screenshot({path: join(shots, 'page-390x844.png'), fullPage: true});
  await keys.close();
});

await check('a song dropped in a Japanese browser gets the original messages', async () => {
  const ja = await openPage({languages: ['ja-JP', 'ja']});
  // Dropped on the page this time, as a file manager drops it.
  await ja.$eval('#drop', (drop, bytes) => {
    const dropped = new DataTransfer();
    dropped.items.add(new File([new Uint8Array(bytes)], 'ALPHA.KIV'));
    drop.dispatchEvent(new DragEvent('drop', {dataTransfer: dropped, bubbles: true,
                                              cancelable: true}));
  }, [...readFileSync(join(songs, 'ALPHA.KIV'))]);
  await ja.waitForFunction(() => document.getElementById('chosen').textContent.includes('1'));
  await (await ja.$('#convert')).click();
  await ja.waitForFunction(() => document.body.dataset.converted === '1');
  const row = await rowState(ja, 'ALPHA.KIV');
  assert.match(row.text, /８６データに変換しました/);
  await ja.screenshot({path: join(shots, 'page-1280x800-ja.png'), fullPage: true});
  await ja.close();
});

await check('a response file whose name has a blank is read whole', async () => {
  writeFileSync(join(songs, 'MY LOUD.RES'), '/V90,80\r\n/D5\r\n');
  const spaced = await openPage();
  await (await spaced.$('#files')).uploadFile(join(songs, 'ZULU.KIV'), join(songs, 'MY LOUD.RES'));
  await spaced.waitForFunction(() =>
    document.getElementById('options').value === '"/@MY LOUD.RES"' &&
    document.getElementById('volume-0').value === '90');
  assert.equal(await spaced.$eval('#option-messages', (box) => box.textContent.trim()), '');
  await convertAndWait(spaced);
  const row = await rowState(spaced, 'ZULU.KIV');
  assert.equal(row.state, 'converted', row.text);
  await spaced.close();
});

await check('no request left the page, and the page may send none', async () => {
  assert.deepEqual(requestsOut, []);
  // Its policy refuses even a request of its own script before the browser makes it.
  const sent = await page.evaluate(() =>
    fetch('https://example.com/').then(() => 'sent', () => 'refused'));
  assert.equal(sent, 'refused');
  assert.deepEqual(requestsOut, []);
});

await browser.close();
if (failures.length > 0) {
  console.log(`${failures.length} failed: ${failures.join('; ')}`);
  process.exit(1);
}
