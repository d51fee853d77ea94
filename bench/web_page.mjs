// The page's side of bench/web.sh: opens the built page from file:// in headless chromium,
// chooses every song of a folder, and converts them all, in turns; prints the time of each
// conversion from the click on Convert to the last row, in milliseconds, one a line (the time of
// choosing them goes to standard error).
//   node bench/web_page.mjs SITE_FOLDER SONG_FOLDER ROUNDS OPTIONS
import {readdirSync} from 'node:fs';
import {createRequire} from 'node:module';
import {join, resolve} from 'node:path';
import {pathToFileURL} from 'node:url';

const require = createRequire(new URL('../web/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');

const [site, songs, rounds, options] = process.argv.slice(2);
const browser = await puppeteer.launch({
  executablePath: process.env.FMWIDEN_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run'],
});
const page = await browser.newPage();
await page.goto(pathToFileURL(join(resolve(site), 'index.html')).href);
await page.waitForSelector('body[data-ready="true"]');
const files = readdirSync(songs).sort().map((name) => join(resolve(songs), name));
const started = Date.now();
await (await page.$('#files')).uploadFile(...files);
await page.waitForFunction((n) => document.getElementById('chosen').textContent.startsWith(`${n} `),
                           {timeout: 120000}, files.length);
console.error(`chosen: ${Date.now() - started} ms for ${files.length} songs`);
await page.$eval('#options', (field, text) => {
  field.value = text;
  field.dispatchEvent(new Event('input'));
}, options);
for (let round = 1; round <= Number(rounds); ++round) {
  const start = await page.evaluate(() => {
    document.getElementById('convert').click();
    return performance.now();
  });
  await page.waitForFunction((n) => document.body.dataset.converted === String(n),
                             {timeout: 600000, polling: 20}, round);
  const end = await page.evaluate(() => performance.now());
  // Every song has its row: converted, or (above the loader's limit) its question.
  const rows = await page.$$eval('article[data-state]', (shown) => shown.length);
  if (rows !== files.length) throw new Error(`${rows} of ${files.length} songs have their row`);
  console.log(Math.round(end - start));
}
await browser.close();
