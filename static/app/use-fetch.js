// Reading one answer of the API for a screen: `useFetch(path)` gives
// { data, loading, error, reload }; a null path reads nothing. An answer that
// arrives after the path changed is dropped.
import { useEffect, useState } from 'preact/hooks';
import { api } from './api.js';

export function useFetch(path) {
  const [state, setState] = useState({ data: null, loading: !!path, error: '' });
  const [version, setVersion] = useState(0);

  useEffect(() => {
    if (!path) return undefined;
    let current = true;
    setState((s) => ({ ...s, loading: true }));
    api.get(path, { silent: true })
      .then((data) => current && setState({ data, loading: false, error: '' }))
      .catch((err) => current && setState({ data: null, loading: false, error: err.message }));
    return () => { current = false; };
  }, [path, version]);

  return { ...state, version, reload: () => setVersion((v) => v + 1) };
}
