// Company settings: the profile printed on documents, the logo, how dates
// show and whether entries need a Segment; the closing date and the change
// log (Books); the password, backups and reset (Security).
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { company, loadCompany } from '../company.js';
import { DATE_FORMATS, formatDate, setDateFormat, todayIso } from '../dates.js';
import { notify } from '../notices.js';
import { Form } from '../components/form.js';
import { CheckboxField, SelectField, TextField } from '../components/field.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { Tabs } from '../components/tabs.js';
import { SettingsBooks } from './settings-books.js';
import { SettingsSecurity } from './settings-security.js';
import { SettingsEmail } from './settings-email.js';
import { UpdateSetting } from '../components/update-setting.js';

const TABS = [
  { key: 'company', label: 'Company' },
  { key: 'books', label: 'Books' },
  { key: 'security', label: 'Password and backups' },
  { key: 'email', label: 'Email' },
];

export function Settings({ query = {} }) {
  const tab = TABS.find((t) => t.key === query.tab) || TABS[0];
  return html`
    <${ScreenHeader} title="Settings" />
    <${Tabs} path="/settings" items=${TABS} current=${tab.key} label="Settings" />
    ${tab.key === 'company' && html`<${SettingsCompany} /><${UpdateSetting} />`}
    ${tab.key === 'books' && html`<${SettingsBooks} />`}
    ${tab.key === 'security' && html`<${SettingsSecurity} />`}
    ${tab.key === 'email' && html`<${SettingsEmail} />`}`;
}

const PROFILE_FIELDS = [
  ['address1', 'Address'], ['address2', 'Address, second line'], ['city', 'City'], ['state', 'State'],
  ['zip', 'ZIP or postcode'], ['country', 'Country'], ['phone', 'Phone'], ['email', 'E-mail'],
  ['website', 'Website'], ['tax_id', 'Tax id (EIN)'],
];

function SettingsCompany() {
  const [profile, setProfile] = useState(null);
  const [error, setError] = useState('');
  const reload = () => api.get('/api/company/profile', { silent: true }).then(setProfile).catch((err) => setError(err.message));
  useEffect(() => { reload(); }, []);

  if (error) return html`<p class="error" role="alert">${error}</p>`;
  if (!profile) return html`<${Progress} label="Loading the company profile…" />`;
  const saved = async () => {
    await loadCompany();
    await reload();
  };
  return html`
    <div class="grid-2">
      <${ProfileCard} profile=${profile} onSaved=${saved} />
      <div>
        <${LogoCard} profile=${profile} onSaved=${saved} />
        <${DisplayCard} profile=${profile} onSaved=${saved} />
      </div>
    </div>`;
}

function ProfileCard({ profile, onSaved }) {
  const [fields, setFields] = useState(() => {
    const f = { company_name: profile.company_name || '' };
    for (const [key] of PROFILE_FIELDS) f[key] = profile[key] || '';
    return f;
  });
  const set = (key) => (value) => setFields((f) => ({ ...f, [key]: value }));

  async function save() {
    const answer = await api.put('/api/company/profile', fields, { silent: true });
    notify(answer.renamed_from ? `Saved. The company is now called ${answer.name}.` : 'Company profile saved.', 'info');
    await onSaved();
  }

  return html`
    <section class="card" aria-labelledby="profile-title">
      <h2 id="profile-title">Company profile</h2>
      <p class="card-note">Printed on invoices, statements and checks.</p>
      <${Form} class="form-wide" onSubmit=${save} submitLabel="Save profile">
        <${TextField} label="Company name" value=${fields.company_name} onChange=${set('company_name')} maxlength="100"
                      hint=${`Also renames the company in the list of companies. Empty prints “${profile.name}”.`} />
        <div class="form-grid">
          ${PROFILE_FIELDS.map(([key, label]) => html`<${TextField} key=${key} label=${label} value=${fields[key]} onChange=${set(key)}
                                                                 type=${key === 'email' ? 'email' : 'text'} />`)}
        </div>
      <//>
    </section>`;
}

const LOGO_TYPES = ['image/png', 'image/jpeg', 'image/gif', 'image/webp'];
const MAX_LOGO_CHARS = 700000;

function readAsDataUrl(file) {
  return new Promise((done, fail) => {
    const reader = new FileReader();
    reader.onload = () => done(String(reader.result));
    reader.onerror = () => fail(new Error('That file could not be read.'));
    reader.readAsDataURL(file);
  });
}

function LogoCard({ profile, onSaved }) {
  const [chosen, setChosen] = useState(null); // { name, data }
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const shown = chosen ? chosen.data : profile.logo_data;

  async function pick(event) {
    const file = event.currentTarget.files[0];
    setError('');
    setChosen(null);
    if (!file) return;
    if (!LOGO_TYPES.includes(file.type)) {
      setError('Choose a PNG, JPEG, GIF or WebP image.');
      return;
    }
    try {
      const data = await readAsDataUrl(file);
      if (data.length > MAX_LOGO_CHARS) setError('That logo image is too large. Please use an image under about 500 KB.');
      else setChosen({ name: file.name, data });
    } catch (err) {
      setError(err.message);
    }
  }

  async function store(logo) {
    setBusy(true);
    setError('');
    try {
      await api.put('/api/company/profile', { logo_data: logo }, { silent: true });
      notify(logo ? 'Logo saved.' : 'Logo removed.', 'info');
      setChosen(null);
      await onSaved();
    } catch (err) {
      setError(err.message);
    } finally {
      setBusy(false);
    }
  }

  return html`
    <section class="card" aria-labelledby="logo-title">
      <h2 id="logo-title">Logo</h2>
      <div class="logo-preview">
        ${shown ? html`<img src=${shown} alt="Company logo" />` : html`<div class="logo-empty">No logo</div>`}
        <div>
          <label for="logo-file">Choose an image</label>
          <input id="logo-file" type="file" accept=${LOGO_TYPES.join(',')} onChange=${pick} aria-describedby="logo-hint" />
          <p class="hint" id="logo-hint">PNG, JPEG, GIF or WebP, under about 500 KB.</p>
        </div>
      </div>
      <p class="error" role="alert">${error}</p>
      <div class="form-actions">
        <button type="button" class="btn btn-primary" disabled=${!chosen || busy} onClick=${() => store(chosen.data)}>Save logo</button>
        ${profile.logo_data && html`<button type="button" class="btn" disabled=${busy} onClick=${() => store('')}>Remove logo</button>`}
      </div>
    </section>`;
}

function DisplayCard({ profile, onSaved }) {
  const [format, setFormat] = useState(DATE_FORMATS.includes(profile.date_format) ? profile.date_format : DATE_FORMATS[0]);
  const [required, setRequired] = useState(!!profile.segment_required);
  const today = todayIso();

  async function save() {
    await api.put('/api/company/profile', { date_format: format, segment_required: required }, { silent: true });
    setDateFormat(format);
    company.set((c) => ({ ...c, date_format: format, segment_required: required ? 1 : 0 }));
    notify('Display settings saved.', 'info');
    await onSaved();
  }

  return html`
    <section class="card" aria-labelledby="display-title">
      <h2 id="display-title">Dates and Segments</h2>
      <${Form} onSubmit=${save} submitLabel="Save">
        <${SelectField} label="Show dates as" value=${format} onChange=${setFormat}
                        options=${DATE_FORMATS.map((f) => ({ value: f, label: `${f} (today: ${formatDate(today, f)})` }))}
                        hint="Dates are typed in the same form. They are stored the same whatever you choose." />
        <${CheckboxField} label="Every entry needs a Segment" checked=${required} onChange=${setRequired}
                          hint="Entries and documents without a property or business line are then refused." />
      <//>
    </section>`;
}
