// The chart of accounts, loaded once and shared by every screen that picks
// or shows accounts; `reloadAccounts` after a change.
import { useEffect } from 'preact/hooks';
import { api } from './api.js';
import { createStore, useStore } from './store.js';

export const accounts = createStore({ list: [], loaded: false, error: '' });
let pending = null;

export function reloadAccounts() {
  pending = api.get('/api/accounts', { silent: true })
    .then((list) => accounts.set({ list: Array.isArray(list) ? list : [], loaded: true, error: '' }))
    .catch((err) => accounts.set({ ...accounts.get(), loaded: true, error: err.message }));
  return pending;
}

export function useAccounts() {
  const state = useStore(accounts);
  useEffect(() => {
    if (!pending) reloadAccounts();
  }, []);
  return state;
}
