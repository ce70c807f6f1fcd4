// The chart of accounts, loaded once and shared by every screen that picks
// or shows accounts; `reloadAccounts` after a change.
import { useEffect } from 'preact/hooks';
import { api } from './api.js';
import { createStore, useStore } from './store.js';

export const ACCOUNT_TYPES = [
  { value: 'asset', label: 'Asset', plural: 'Assets' },
  { value: 'liability', label: 'Liability', plural: 'Liabilities' },
  { value: 'equity', label: 'Equity', plural: 'Equity' },
  { value: 'income', label: 'Income', plural: 'Income' },
  { value: 'expense', label: 'Expense', plural: 'Expenses' },
];

// Bank and cash accounts, and card accounts (a liability named as a card):
// the accounts whose registers the sidebar lists.
export const hasRegister = (a) => !!a.is_bank || (a.type === 'liability' && /card/i.test(a.name));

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
