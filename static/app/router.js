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
    const update = () => {
      const next = parseHash(window.location.hash);
      // another screen with typed work still open: ask, and stay if told to
      if (next.path !== shown.path && !mayLeave()) {
        window.history.replaceState(null, '', href(shown.path, shown.query));
        return;
      }
      shown = next;
      setRoute(next);
    };
    window.addEventListener('hashchange', update);
    return () => window.removeEventListener('hashchange', update);
  }, []);
  return route;
}
