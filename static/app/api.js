// The client for the server's JSON API. Every call sends and receives JSON,
// follows the server's redirects (a `redirect` member, or a 302 to the
// company picker when the books are locked) and turns a refusal into an
// ApiError carrying the server's sentence, which is also shown in the
// message area unless the caller shows it itself ({ silent: true }).
//
// A save never leaves the page: when the session went stale (the books were
// locked, or another company opened, in another window) the request is
// refused here with STALE_SESSION and the typing stays in its form, while
// `staleSession` tells the layout to offer unlocking again in this tab.
// Every change is announced to the other windows.
import { notify } from './notices.js';
import { announce, lockedElsewhere, staleSession } from './books-channel.js';
import { hasUnsavedWork } from './unsaved.js';

export const NOT_ANSWERING = 'Quilby is not answering. It may have been closed; start it again to go on.';

export const STALE_SESSION = 'Nothing was saved: these books were locked, or another company was opened, in another window. What you typed is still here. Unlock the books again in this tab, then save again.';

export { staleSession };

// The company this page was opened on; a write refuses to reach another.
let expectedCompany = null;
export function expectCompany(id) {
  expectedCompany = id || null;
}

// The heartbeat and the lock routes manage the session themselves.
const QUIET_WRITES = ['/api/ping', '/api/closing', '/api/shutdown'];
const isWrite = (method) => method !== 'GET' && method !== 'HEAD';

export class ApiError extends Error {
  constructor(status, message, data = null) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.code = data && typeof data === 'object' ? data.code ?? null : null;
    this.data = data;
  }
}

// A path on this server, never another site.
function localPath(target) {
  return typeof target === 'string' && target.startsWith('/') && !target.startsWith('//') ? target : null;
}

export function leaveFor(path) {
  window.location.assign(path);
  return new Promise(() => {}); // the page is going away: callers never resume
}

export function withQuery(path, query) {
  if (!query) return path;
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries(query)) {
    if (value !== undefined && value !== null) params.set(key, String(value));
  }
  const text = params.toString();
  return text ? `${path}${path.includes('?') ? '&' : '?'}${text}` : path;
}

async function readBody(res) {
  if (res.status === 204) return null;
  const text = await res.text();
  if (!text) return null;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

function sentenceOf(res, data) {
  if (data && typeof data === 'object' && typeof data.error === 'string' && data.error) return data.error;
  const type = res.headers.get('Content-Type') || '';
  if (typeof data === 'string' && type.startsWith('text/plain') && data.length <= 500) return data.trim();
  return `The request failed (status ${res.status}).`;
}

function staleRefusal(silent) {
  staleSession.set(true);
  if (!silent) notify(STALE_SESSION);
  return new ApiError(409, STALE_SESSION, { code: 'stale_session' });
}

// Before a write: is the session still this page's company?
async function sameCompany() {
  if (lockedElsewhere.get()) return false;
  if (!expectedCompany) return true;
  const res = await fetch('/api/company/info', { redirect: 'manual', credentials: 'same-origin', headers: { Accept: 'application/json' } });
  if (!res.ok) return false;
  const info = await readBody(res);
  return !!info && info.id === expectedCompany;
}

// The file name an attachment answer gives (the UTF-8 form first).
function attachmentName(disposition) {
  const text = disposition || '';
  const encoded = text.match(/filename\*=UTF-8''([^;]+)/i);
  if (encoded) {
    try {
      return decodeURIComponent(encoded[1]);
    } catch {
      // fall back on the plain name
    }
  }
  const plain = text.match(/filename="([^"]*)"/i);
  return plain ? plain[1] : 'download';
}

// `download`: the answer is a file, given as { blob, filename }.
export async function request(method, path, { body, query, silent = false, signal, download = false } = {}) {
  const writing = isWrite(method) && !QUIET_WRITES.includes(path);
  if (writing) {
    let same = false;
    try {
      same = await sameCompany();
    } catch {
      same = true; // not answering: the request itself reports it
    }
    if (!same) throw staleRefusal(silent);
  }
  const init = { method, redirect: 'manual', credentials: 'same-origin', headers: { Accept: 'application/json' }, signal };
  if (body instanceof FormData) {
    init.body = body; // the browser sets the multipart boundary
  } else if (body !== undefined) {
    init.headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  let res;
  try {
    res = await fetch(withQuery(path, query), init);
  } catch (err) {
    if (err && err.name === 'AbortError') throw err;
    if (!silent) notify(NOT_ANSWERING);
    throw new ApiError(0, NOT_ANSWERING);
  }
  if (res.type === 'opaqueredirect' || (res.status >= 300 && res.status < 400)) {
    if (writing || hasUnsavedWork()) throw staleRefusal(silent);
    return leaveFor('/select');
  }
  if (download && res.ok) return { blob: await res.blob(), filename: attachmentName(res.headers.get('Content-Disposition')) };
  const data = await readBody(res);
  const target = data && typeof data === 'object' ? localPath(data.redirect) : null;
  if (target) return leaveFor(target);
  if (!res.ok) {
    const error = new ApiError(res.status, sentenceOf(res, data), data);
    if (!silent) notify(error.message);
    throw error;
  }
  if (writing) announce('changed');
  return data;
}

export const api = {
  get: (path, options) => request('GET', path, options),
  post: (path, body, options) => request('POST', path, { ...options, body }),
  put: (path, body, options) => request('PUT', path, { ...options, body }),
  patch: (path, body, options) => request('PATCH', path, { ...options, body }),
  del: (path, options) => request('DELETE', path, options),
  upload: (path, form, options) => request('POST', path, { ...options, body: form }),
};
