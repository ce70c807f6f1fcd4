// The active payees, loaded once and shared by the fields that pick one;
// `reloadPayees` after a change.
import { api } from './api.js';
import { createListStore } from './store.js';

const shared = createListStore(() => api.get('/api/payees', { silent: true }));

export const payees = shared.store;
export const reloadPayees = shared.reload;
export const usePayees = shared.useList;
