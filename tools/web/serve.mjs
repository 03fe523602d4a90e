// node tools/web/serve.mjs FOLDER PORT: serves the built pages on
// 127.0.0.1 only and prints the address.
import { serve } from '../../tests/web/server.mjs';

const [folder = 'build/web/site', port = '8080'] = process.argv.slice(2);
const server = await serve(folder, Number(port));
console.log(`Drelk in the browser: http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
