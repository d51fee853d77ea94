// Puts the page together in one folder: the page's files as they are, the zip library, and the
// worker's source (the module made by Emscripten, the WebAssembly inside it, followed by
// worker.js) as a script that the page turns into its worker. A page opened from file:// may
// fetch nothing, not even a worker's script beside it; a script it includes it may run.
//   node make_site.mjs MODULE.js PAGE_FOLDER FFLATE.js SITE_FOLDER
import {copyFileSync, mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';

const [moduleJs, pageFolder, fflate, site] = process.argv.slice(2);
mkdirSync(site, {recursive: true});
for (const file of ['index.html', 'page.css', 'page.js']) {
  copyFileSync(join(pageFolder, file), join(site, file));
}
copyFileSync(fflate, join(site, 'fflate.js'));
const source = readFileSync(moduleJs, 'utf8') + '\n' +
               readFileSync(join(pageFolder, 'worker.js'), 'utf8');
writeFileSync(join(site, 'worker-source.js'),
              '// The worker of the page, with the WebAssembly module inside.\n' +
              `self.fmwidenWorkerSource = ${JSON.stringify(source)};\n`);
