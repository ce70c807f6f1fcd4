// Tells the server that this page is still open: a ping at load and every
// 15 seconds, and a closing notice when the page goes away. The server quits
// when the pings stop, so closing the window ends Quilby.
const PING_SECONDS = 15;
// The closing notice of the page we came from can reach the server after our
// first ping; a second ping soon after load cancels it in time.
const SETTLE_PING_MS = 1000;
let timer = null;

function ping() {
  fetch('/api/ping', { cache: 'no-store', redirect: 'manual', credentials: 'same-origin' }).catch(() => {});
}

function onPageHide() {
  navigator.sendBeacon('/api/closing');
}

function onPageShow(event) {
  if (event.persisted) ping(); // back from the page cache: cancel the notice
}

export function startHeartbeat() {
  if (timer !== null) return;
  ping();
  setTimeout(ping, SETTLE_PING_MS);
  timer = setInterval(ping, PING_SECONDS * 1000);
  window.addEventListener('pagehide', onPageHide);
  window.addEventListener('pageshow', onPageShow);
}

export function stopHeartbeat() {
  clearInterval(timer);
  timer = null;
  window.removeEventListener('pagehide', onPageHide);
  window.removeEventListener('pageshow', onPageShow);
}
