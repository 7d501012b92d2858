// Serves the browser build's page (build/web/) over HTTP: only the page's own files, with the types the
// browser insists on (application/wasm for the module).
//   node serve.js FOLDER [PORT] [HOST]     PORT 0 picks a free one; prints "serving http://HOST:PORT/"
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.ico': 'image/x-icon',
};

function serve(folder, port, host) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://page').pathname);
    if (name === '/favicon.ico') {
      response.writeHead(204).end();
      return;
    }
    const file = path.join(root, name === '/' ? 'index.html' : name);
    const type = types[path.extname(file)];
    if (!type || !file.startsWith(root + path.sep) || path.dirname(file) !== root) {
      response.writeHead(404).end('not found');
      return;
    }
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404).end('not found');
        return;
      }
      response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-cache' }).end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const [folder, port = '8080', host = '0.0.0.0'] = process.argv.slice(2);
  if (!folder || !fs.existsSync(path.join(folder, 'index.html'))) {
    console.error(`serve.js: no index.html in "${folder}": build the page first (tools/web.sh --build).`);
    process.exit(2);
  }
  serve(folder, Number(port), host).then(server => {
    console.log(`serving http://${host}:${server.address().port}/`);
  }, error => {
    console.error(`serve.js: cannot listen on ${host}:${port}: ${error.message}. Choose another port with GK_WEB_PORT.`);
    process.exit(1);
  });
}
