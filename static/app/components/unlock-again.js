// When this window's session went stale, a banner says so and offers to
// unlock the books again right here: forms keep what was typed, and Save
// works again afterwards.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { staleSession } from '../api.js';
import { announce, booksVersion, lockedElsewhere } from '../books-channel.js';
import { reloadAccounts } from '../accounts.js';
import { company } from '../company.js';
import { useStore } from '../store.js';
import { Form } from './form.js';
import { TextField } from './field.js';
import { Modal } from './modal.js';

// The sentence of an unlock page shown again with its refusal.
function refusalOf(page) {
  const doc = new DOMParser().parseFromString(page, 'text/html');
  const alert = doc.querySelector('[role="alert"]');
  return (alert && alert.textContent.trim()) || 'The books could not be unlocked.';
}

export async function unlockHere(id, password) {
  const res = await fetch(`/unlock/${encodeURIComponent(id)}`, {
    method: 'POST',
    redirect: 'manual',
    credentials: 'same-origin',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ password }).toString(),
  });
  if (res.type !== 'opaqueredirect' && !(res.status >= 300 && res.status < 400)) throw new Error(refusalOf(await res.text()));
  // a redirect also answers an unknown company: only the session says it worked
  const info = await fetch('/api/company/info', { redirect: 'manual', credentials: 'same-origin' });
  const opened = info.ok ? await info.json().catch(() => null) : null;
  if (!opened || opened.id !== id) throw new Error('The books could not be unlocked here. Go to the company list to open them.');
  staleSession.set(false);
  lockedElsewhere.set(false);
  announce('opened', id);
  await reloadAccounts();
  booksVersion.set((v) => v + 1);
}

export function StaleBanner() {
  const stale = useStore(staleSession);
  const elsewhere = useStore(lockedElsewhere);
  const { company_id: id, name } = useStore(company);
  const [asking, setAsking] = useState(false);
  const [password, setPassword] = useState('');
  if (!stale && !elsewhere) return null;

  async function unlock() {
    await unlockHere(id, password);
    setPassword('');
    setAsking(false);
  }

  return html`
    <aside class="banner banner-warning" aria-label="Books locked elsewhere">
      <span role="alert">These books were locked, or another company was opened, in another window. Anything you type here is kept;
        unlock ${name || 'the books'} again in this window to save it.</span>
      ${id && html`<button type="button" class="btn btn-primary" onClick=${() => setAsking(true)}>Unlock again…</button>`}
      <a class="btn btn-quiet" href="/select">Go to the company list</a>
    </aside>
    <${Modal} open=${asking} title=${`Unlock ${name || 'the books'} again`} onClose=${() => setAsking(false)}>
      <${Form} onSubmit=${unlock} onCancel=${() => setAsking(false)} submitLabel="Unlock" busyLabel="Unlocking…">
        <p class="muted">Unlocking here locks whatever another window has open. Your unsaved typing stays; press Save afterwards.</p>
        <${TextField} label="Password" type="password" autocomplete="current-password" value=${password} onChange=${setPassword} required />
      <//>
    <//>`;
}
