// The frame around every screen: the sidebar of subsystems with the
// registers of the bank and card accounts, the banners, the messages
// floating over the top of the screen, and the screen itself.
import { useEffect, useRef, useState } from 'preact/hooks';
import { html } from './html.js';
import { hasRegister, useAccounts } from './accounts.js';
import { announce } from './books-channel.js';
import { href } from './router.js';
import { SECTIONS } from './subsystems.js';
import { Modal } from './components/modal.js';
import { Notices } from './notices.js';
import { UpdateBanner } from './components/update-banner.js';
import { StaleBanner } from './components/unlock-again.js';
import { mayLeave } from './unsaved.js';

// The help page of the screen shown (each sidebar section has one), else the help home.
const helpPage = (section) => (section === '/register' ? '/help/registers' : section ? `/help${section}` : '/help/');

function skipToContent(event) {
  event.preventDefault(); // the hash belongs to the router
  const heading = document.querySelector('#main h1') || document.getElementById('main');
  heading.focus();
}

// A banner appearing above the screen pushes it down: the group being typed
// in (a register row, a form) is brought back into view. Messages float over
// the screen and push nothing.
function useTypingKeptInView(ref) {
  useEffect(() => {
    let height = ref.current.offsetHeight;
    const observer = new ResizeObserver(() => {
      const grown = ref.current.offsetHeight > height;
      height = ref.current.offsetHeight;
      const field = document.activeElement;
      if (!grown || !field || !field.closest('#main')) return;
      const group = field.closest('[role="group"], form') || field;
      const box = group.getBoundingClientRect();
      if (box.bottom > window.innerHeight || box.top < 0) group.scrollIntoView({ block: 'nearest' });
    });
    observer.observe(ref.current);
    return () => observer.disconnect();
  }, []);
}

// Asks before closing: the dialog sits outside the sidebar so that it takes
// none of the sidebar's styles.
function CloseDialog({ open, onCancel, onConfirm }) {
  const [busy, setBusy] = useState(false);

  async function close() {
    setBusy(true);
    try {
      await onConfirm();
    } catch {
      // the message area shows the server's reason
    } finally {
      setBusy(false);
      onCancel();
    }
  }

  return html`
    <${Modal} open=${open} title="Close Quilby?" onClose=${onCancel}>
      <p>Quilby saves and locks your books, then stops. You can start it again at any time.</p>
      <div class="form-actions">
        <button type="button" class="btn btn-primary" disabled=${busy} onClick=${close}>${busy ? 'Closing…' : 'Close Quilby'}</button>
        <button type="button" class="btn" onClick=${onCancel}>Cancel</button>
      </div>
    <//>`;
}

// One click from anywhere to the register of each bank and card account.
function RegisterLinks({ current }) {
  const { list } = useAccounts();
  const registers = list.filter(hasRegister);
  if (registers.length === 0) return null;
  return html`
    <h2 class="nav-heading" id="nav-registers">Registers</h2>
    <ul class="nav-list nav-sub" aria-labelledby="nav-registers">
      ${registers.map((a) => html`
        <li key=${a.id}>
          <a href=${href(`/register/${a.id}`)} aria-current=${String(a.id) === String(current) ? 'page' : undefined}
             title=${`${a.code} · ${a.name}`}>${a.name}</a>
        </li>`)}
    </ul>`;
}

export function Layout({ section, companyName, onCloseApp, registerId = null, children }) {
  const [asking, setAsking] = useState(false);
  const above = useRef(null);
  useTypingKeptInView(above);
  return html`
    <a class="skip-link" href="#main" onClick=${skipToContent}>Skip to content</a>
    <div class="app-frame">
      <nav class="sidebar" aria-label="Subsystems">
        <div class="brand">
          <img src="/static/icon-192.png" alt="" width="32" height="32" />
          <span class="brand-name">Quilby</span>
        </div>
        ${companyName && html`<p class="company-name" title="Open company">${companyName}</p>`}
        <ul class="nav-list">
          ${SECTIONS.map((s) => html`
            <li key=${s.path}>
              <a href=${href(s.path)} aria-current=${s.path === section ? 'page' : undefined}>${s.label}</a>
            </li>`)}
          <li><a href=${helpPage(section)} target="_blank" rel="noopener">Help</a></li>
        </ul>
        <${RegisterLinks} current=${registerId} />
        <div class="sidebar-foot">
          <form method="post" action="/lock" onSubmit=${(e) => (mayLeave() ? announce('locked') : e.preventDefault())}>
            <button type="submit" class="btn btn-quiet">Lock and switch company</button>
          </form>
          <button type="button" class="btn sidebar-close" onClick=${() => setAsking(true)}>Close Quilby</button>
        </div>
      </nav>
      <div class="content">
        <div class="content-above" ref=${above}>
          <${StaleBanner} />
          <${UpdateBanner} />
        </div>
        <${Notices} />
        <main id="main" tabindex="-1">${children}</main>
      </div>
    </div>
    <${CloseDialog} open=${asking} onCancel=${() => setAsking(false)} onConfirm=${onCloseApp} />`;
}
