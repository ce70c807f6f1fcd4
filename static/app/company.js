// The open company as the screens need it: its name and display date format,
// read once from the profile; a failure keeps the defaults. Its id binds the
// page's writes to it.
import { api, expectCompany } from './api.js';
import { announce } from './books-channel.js';
import { setDateFormat } from './dates.js';
import { createStore } from './store.js';

// `company_id` is the registry's id (the profile has an `id` of its own).
export const company = createStore({ company_id: '', name: '', date_format: 'YYYY-MM-DD' });

export async function loadCompany() {
  try {
    const info = await api.get('/api/company/info', { silent: true });
    if (info && typeof info === 'object' && info.id) {
      company.set({ ...company.get(), company_id: info.id });
      expectCompany(info.id);
      announce('opened', info.id);
    }
  } catch {
    // the profile below, or the first request, reports what is wrong
  }
  try {
    const profile = await api.get('/api/company/profile', { silent: true });
    if (profile && typeof profile === 'object') {
      company.set({ ...company.get(), ...profile });
      setDateFormat(profile.date_format);
    }
  } catch {
    // not fatal: dates show as ISO and the name stays blank
  }
}
