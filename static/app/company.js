// The open company as the screens need it: its name and display date format,
// read once from the profile; a failure keeps the defaults.
import { api } from './api.js';
import { setDateFormat } from './dates.js';
import { createStore } from './store.js';

export const company = createStore({ name: '', date_format: 'YYYY-MM-DD' });

export async function loadCompany() {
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
