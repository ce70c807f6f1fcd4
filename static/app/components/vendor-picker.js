// Choosing the vendor of a bill by typing part of its name (a combobox):
// arrows move through the matches, Enter takes the highlighted one, Esc
// closes the list. A name that is no vendor yet can be added on the spot.
// `value` is the payee id (or null); `onChange(id, vendor)`.
import { useId, useMemo, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { notify } from '../notices.js';
import { Field } from './field.js';

const SHOWN = 20;

export function matchVendors(list, text) {
  const q = text.trim().toLowerCase();
  if (!q) return list.slice(0, SHOWN);
  const starts = [];
  const inside = [];
  for (const v of list) {
    const name = v.name.toLowerCase();
    if (name.startsWith(q) || name.split(/\s+/).some((w) => w.startsWith(q))) starts.push(v);
    else if (name.includes(q)) inside.push(v);
  }
  return starts.concat(inside).slice(0, SHOWN);
}

export function VendorPicker({ vendors, value, onChange, onAdded, id, ...rest }) {
  const listId = useId();
  const selected = vendors.find((v) => v.id === value) || null;
  const [text, setText] = useState(null); // null while not typing: show the selection
  const [active, setActive] = useState(0);
  const open = text !== null;
  const matches = useMemo(() => (open ? matchVendors(vendors, text) : []), [vendors, text, open]);
  const exact = open && vendors.find((v) => v.name.toLowerCase() === text.trim().toLowerCase());
  const options = open && text.trim() && !exact ? [...matches, 'add'] : matches;

  function choose(vendor) {
    setText(null);
    onChange(vendor ? vendor.id : null, vendor);
  }

  async function add() {
    const name = text.trim();
    setText(null);
    try {
      const made = await api.post('/api/payees', { name, role: 'vendor' }, { silent: true });
      const vendor = { id: made.id, name, role: 'vendor', default_terms: '', default_account_id: null };
      notify(`Added ${name} as a vendor.`, 'info');
      if (onAdded) onAdded(vendor);
      onChange(vendor.id, vendor);
    } catch (err) {
      notify(err.message);
    }
  }

  const take = (option) => (option === 'add' ? add() : option && choose(option));

  function keyDown(event) {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (!open) {
        setText('');
        setActive(0);
        return;
      }
      const step = event.key === 'ArrowDown' ? 1 : -1;
      setActive((i) => Math.max(0, Math.min(options.length - 1, i + step)));
    } else if (event.key === 'Enter' && open) {
      event.preventDefault(); // choosing is not submitting the form
      take(options[active]);
    } else if (event.key === 'Tab' && open && exact) {
      choose(exact);
    } else if (event.key === 'Escape' && open) {
      event.preventDefault();
      event.stopPropagation(); // close the list, not the dialog around it
      setText(null);
    }
  }

  function blur() {
    if (!open) return;
    if (exact) choose(exact);
    else setText(null);
  }

  const optionId = (option) => `${listId}-${option === 'add' ? 'add' : option.id}`;
  return html`
    <div class="combobox">
      <input ...${rest} id=${id} type="text" role="combobox" autocomplete="off" spellcheck="false"
             aria-autocomplete="list" aria-expanded=${open ? 'true' : 'false'} aria-controls=${listId}
             aria-activedescendant=${open && options[active] ? optionId(options[active]) : undefined}
             placeholder="Type a vendor's name" value=${open ? text : selected ? selected.name : ''}
             onInput=${(e) => { setText(e.currentTarget.value); setActive(0); }}
             onFocus=${(e) => e.currentTarget.select()} onKeyDown=${keyDown} onBlur=${blur} />
      <ul id=${listId} role="listbox" class="combobox-list" hidden=${!open}>
        ${options.map((option, i) => html`
          <li key=${optionId(option)} id=${optionId(option)} role="option" aria-selected=${i === active ? 'true' : 'false'}
              class=${i === active ? 'active' : ''} onMouseDown=${(e) => { e.preventDefault(); take(option); }}>
            ${option === 'add' ? html`Add “${text.trim()}” as a vendor` : option.name}
          </li>`)}
        ${open && options.length === 0 && html`<li class="combobox-empty" role="presentation">No vendors yet: type a name to add one.</li>`}
      </ul>
    </div>`;
}

export function VendorField({ label = 'Vendor', value, onChange, vendors, onAdded, error, hint, required, ...rest }) {
  return html`
    <${Field} label=${label} error=${error} hint=${hint} required=${required}>
      ${(control) => html`<${VendorPicker} ...${control} ...${rest} vendors=${vendors} value=${value} onChange=${onChange} onAdded=${onAdded} />`}
    <//>`;
}
