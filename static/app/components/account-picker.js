// Choosing an account by typing part of its code or name (a combobox):
// arrows move through the matches, Enter or Tab takes one, Esc closes the
// list. `value` is the account id (or null); `onChange(id, account)`.
import { useId, useMemo, useState } from 'preact/hooks';
import { html } from '../html.js';
import { Field } from './field.js';

const SHOWN = 50;

export const accountLabel = (a) => (a ? `${a.code} · ${a.name}` : '');

export function matchAccounts(accounts, query) {
  const q = query.trim().toLowerCase();
  if (!q) return accounts.slice(0, SHOWN);
  const byCode = [];
  const byName = [];
  for (const a of accounts) {
    if (String(a.code).toLowerCase().startsWith(q)) byCode.push(a);
    else if (String(a.name).toLowerCase().includes(q)) byName.push(a);
  }
  return byCode.concat(byName).slice(0, SHOWN);
}

export function AccountPicker({ accounts = [], value = null, onChange, placeholder = 'Type a code or name', id, ...rest }) {
  const listId = useId();
  const selected = accounts.find((a) => a.id === value) || null;
  const [text, setText] = useState(null); // null while not typing: show the selection
  const [active, setActive] = useState(0);
  const open = text !== null;
  const matches = useMemo(() => (open ? matchAccounts(accounts, text) : []), [accounts, text, open]);

  function choose(account) {
    setText(null);
    onChange(account ? account.id : null, account);
  }

  function keyDown(event) {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (!open) {
        setText('');
        setActive(0);
        return;
      }
      const step = event.key === 'ArrowDown' ? 1 : -1;
      setActive((i) => Math.max(0, Math.min(matches.length - 1, i + step)));
    } else if (event.key === 'Enter' && open) {
      event.preventDefault(); // choosing is not submitting the form
      if (matches[active]) choose(matches[active]);
    } else if (event.key === 'Tab' && open && text && matches[active]) {
      choose(matches[active]);
    } else if (event.key === 'Escape' && open) {
      event.preventDefault();
      event.stopPropagation(); // close the list, not the dialog around it
      setText(null);
    }
  }

  function blur() {
    if (!open) return;
    if (text.trim() === '') return choose(null);
    const exact = accounts.find((a) => String(a.code) === text.trim());
    if (exact) choose(exact);
    else setText(null);
  }

  const activeId = open && matches[active] ? `${listId}-${matches[active].id}` : undefined;
  return html`
    <div class="combobox">
      <input ...${rest} id=${id} type="text" role="combobox" autocomplete="off" spellcheck="false"
             aria-autocomplete="list" aria-expanded=${open ? 'true' : 'false'} aria-controls=${listId}
             aria-activedescendant=${activeId} placeholder=${placeholder}
             value=${open ? text : accountLabel(selected)}
             onInput=${(e) => { setText(e.currentTarget.value); setActive(0); }}
             onFocus=${(e) => e.currentTarget.select()} onKeyDown=${keyDown} onBlur=${blur} />
      <ul id=${listId} role="listbox" class="combobox-list" hidden=${!open}>
        ${matches.map((a, i) => html`
          <li key=${a.id} id=${`${listId}-${a.id}`} role="option" aria-selected=${i === active ? 'true' : 'false'}
              class=${i === active ? 'active' : ''}
              onMouseDown=${(e) => { e.preventDefault(); choose(a); }}>
            <span class="code">${a.code}</span> ${a.name}
          </li>`)}
        ${open && matches.length === 0 && html`<li class="combobox-empty" role="presentation">No account matches.</li>`}
      </ul>
    </div>`;
}

export function AccountField({ label = 'Account', value, onChange, accounts, error, hint, required, ...rest }) {
  return html`
    <${Field} label=${label} error=${error} hint=${hint} required=${required}>
      ${(control) => html`<${AccountPicker} ...${control} ...${rest} accounts=${accounts} value=${value} onChange=${onChange} />`}
    <//>`;
}
