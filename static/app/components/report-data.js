// Loads a statement from the server whenever its query changes, and keeps
// the statement's own period fields in the address of the screen.
import { useEffect, useState } from 'preact/hooks';
import { api } from '../api.js';
import { todayIso } from '../dates.js';
import { href } from '../router.js';

const ISO = /^\d{4}-\d{2}-\d{2}$/;
export const isIso = (text) => ISO.test(text || '');
export const firstOfYear = () => `${todayIso().slice(0, 4)}-01-01`;

export function useReport(path, query) {
  const [state, setState] = useState({ data: null, loading: true, error: '' });
  const key = JSON.stringify(query);
  useEffect(() => {
    if (!query) return undefined;
    let live = true;
    setState((s) => ({ ...s, loading: true, error: '' }));
    api.get(path, { query, silent: true })
      .then((data) => live && setState({ data, loading: false, error: '' }))
      .catch((err) => live && setState({ data: null, loading: false, error: err.message }));
    return () => { live = false; };
  }, [path, key]);
  return state;
}

// The statement's fields, kept in the address without a new history entry.
export function keepInAddress(view, fields) {
  const query = { view, ...Object.fromEntries(Object.entries(fields).filter(([, v]) => v !== '' && v !== null && v !== undefined)) };
  window.history.replaceState(null, '', href('/reports', query));
}
