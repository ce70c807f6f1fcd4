// A payee or description typed freely, with the payees that fit offered
// while typing: names starting with the text first, then those containing
// it. Picking one calls `onPick(payee)` (its default account can then be
// filled in); a name that is no payee yet can be added as one. The value is
// the typed text, as the entry's description takes it.
import { useId, useMemo, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { reloadPayees, payees as payeeStore, usePayees } from '../payees.js';
import { notify } from '../notices.js';
import { Field } from './field.js';

const SHOWN = 8;

export function matchPayees(list, text) {
  const q = text.trim().toLowerCase();
  if (!q) return [];
  const starts = [];
  const inside = [];
  for (const p of list) {
    const name = p.name.toLowerCase();
    if (name.startsWith(q) || name.split(/\s+/).some((w) => w.startsWith(q))) starts.push(p);
    else if (name.includes(q)) inside.push(p);
  }
  return starts.concat(inside).slice(0, SHOWN);
}

export function PayeeInput({ value, onChange, onPick, newPayee = {}, id, ...rest }) {
  const listId = useId();
  const { list } = usePayees();
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const [moved, setMoved] = useState(false); // the arrows chose the option, not just typing
  const text = value ?? '';
  const matches = useMemo(() => (open ? matchPayees(list, text) : []), [list, text, open]);
  const exact = list.find((p) => p.name.toLowerCase() === text.trim().toLowerCase());
  const canAdd = open && text.trim() !== '' && !exact;
  const options = canAdd ? [...matches, 'add'] : matches;

  function pick(payee) {
    setOpen(false);
    onChange(payee.name);
    if (onPick) onPick(payee);
  }

  async function add() {
    setOpen(false);
    const name = text.trim();
    const answer = await api.post('/api/payees', { name, ...newPayee }, { silent: true }).catch((err) => {
      notify(err.message);
      return null;
    });
    if (!answer) return;
    await reloadPayees();
    notify(`Added ${name} as a payee.`, 'info');
    const made = payeeStore.get().list.find((p) => p.id === answer.id);
    if (made) pick(made);
  }

  function take(option) {
    if (option === 'add') add();
    else if (option) pick(option);
  }

  function keyDown(event) {
    if (!open || options.length === 0) return;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      const step = event.key === 'ArrowDown' ? 1 : -1;
      setMoved(true);
      setActive((i) => Math.max(0, Math.min(options.length - 1, i + step)));
    } else if (event.key === 'Enter' && options[active] && (options[active] !== 'add' || moved)) {
      event.preventDefault();
      event.stopPropagation();
      take(options[active]);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      setOpen(false);
    } else if (event.key === 'Tab') {
      // only a name typed in full is taken as that payee
      if (exact) pick(exact);
      setOpen(false);
    }
  }

  const optionId = (option) => `${listId}-${option === 'add' ? 'add' : option.id}`;
  const shown = open && options.length > 0;
  return html`
    <div class="combobox">
      <input ...${rest} id=${id} type="text" role="combobox" autocomplete="off" spellcheck="false"
             aria-autocomplete="list" aria-expanded=${shown ? 'true' : 'false'} aria-controls=${listId}
             aria-activedescendant=${shown && options[active] ? optionId(options[active]) : undefined}
             value=${text}
             onInput=${(e) => { onChange(e.currentTarget.value); setOpen(true); setActive(0); setMoved(false); }}
             onKeyDown=${keyDown} onBlur=${() => setOpen(false)} />
      <ul id=${listId} role="listbox" class="combobox-list" hidden=${!shown}>
        ${matches.map((p, i) => html`
          <li key=${p.id} id=${optionId(p)} role="option" aria-selected=${i === active ? 'true' : 'false'}
              class=${i === active ? 'active' : ''} onMouseDown=${(e) => { e.preventDefault(); pick(p); }}>
            ${p.name}${p.default_account_name && html` <span class="muted">· ${p.default_account_name}</span>`}
          </li>`)}
        ${canAdd && html`
          <li id=${optionId('add')} role="option" class=${`combobox-create ${active === matches.length ? 'active' : ''}`}
              aria-selected=${active === matches.length ? 'true' : 'false'}
              onMouseDown=${(e) => { e.preventDefault(); add(); }}>Add “${text.trim()}” as a payee</li>`}
      </ul>
    </div>`;
}

export function PayeeField({ label = 'Payee', value, onChange, onPick, newPayee, error, hint, required, ...rest }) {
  return html`
    <${Field} label=${label} error=${error} hint=${hint} required=${required}>
      ${(control) => html`<${PayeeInput} ...${control} ...${rest} value=${value} onChange=${onChange} onPick=${onPick} newPayee=${newPayee} />`}
    <//>`;
}
