// For the server-rendered pages (company picker, unlock, create, printed
// pages): keeps Quilby running while such a page is the one open.
//   <script type="module" src="/static/app/keepalive.js"></script>
import { startHeartbeat } from './heartbeat.js';

startHeartbeat();
