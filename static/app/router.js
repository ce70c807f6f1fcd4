// Hash routing: "#/accounts/12?tab=history" is the path "/accounts/12" with
// its query. Screens are chosen by matching patterns such as "/accounts/:id".
import { useEffect, useState } from 'preact/hooks';
import { mayLeave } from './unsaved.js';

export function parseHash(hash) {
  const raw = String(hash || '').replace(/^#/, '');
  const [pathPart, queryPart = ''] = raw.split('?');
  const path = '/' + pathPart.split('/').filter(Boolean).map(decodeURIComponent).join('/');
  return { path, query: Object.fromEntries(new URLSearchParams(queryPart)) };
}

// The parameters of `pattern` in `path`, or null when it does not match.
export function matchPath(pattern, path) {
  const want = pattern.split('/').filter(Boolean);
  const have = path.split('/').filter(Boolean);
  if (want.length !== have.length) return null;
  const params = {};
  for (let i = 0; i < want.length; i++) {
    if (want[i].startsWith(':')) params[want[i].slice(1)] = have[i];
    else if (want[i] !== have[i]) return null;
  }
  return params;
}

export function href(path, query) {
  const text = query ? new URLSearchParams(query).toString() : '';
  return `#${path}${text ? `?${text}` : ''}`;
}

export function navigate(path, query) {
  window.location.hash = href(path, query);
}

export function useRoute() {
  const [route, setRoute] = useState(() => parseHash(window.location.hash));
  useEffect(() => {
    let shown = parseHash(window.location.hash);
    let agreed = null; // the path a link click was already allowed to leave for
    // A link to another screen asks before the address changes, so a "stay"
    // leaves the address as it was rather than putting it back afterwards.
    const clicked = (event) => {
      if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
      const link = event.target instanceof Element && event.target.closest('a[href^="#/"]');
      if (!link || (link.target && link.target !== '_self')) return;
      const next = parseHash(link.getAttribute('href'));
      if (next.path === shown.path) return;
      if (mayLeave()) agreed = next.path;
      else event.preventDefault();
    };
    const update = () => {
      const next = parseHash(window.location.hash);
      const asked = agreed === next.path;
      agreed = null;
      // another screen with typed work still open: ask, and stay if told to
      if (next.path !== shown.path && !asked && !mayLeave()) {
        window.history.replaceState(null, '', href(shown.path, shown.query));
        return;
      }
      shown = next;
      setRoute(next);
    };
    document.addEventListener('click', clicked);
    window.addEventListener('hashchange', update);
    return () => {
      document.removeEventListener('click', clicked);
      window.removeEventListener('hashchange', update);
    };
  }, []);
  return route;
}
