// Choosing the party of a document (the customer of an invoice) by typing
// part of its name, as a combobox: arrows move through the matches, Enter
// takes the highlighted one, Esc closes the list. A name that is no payee yet
// can be added on the spot with the document's role.
// `value` is the payee id (or null); `onChange(id, party)`.
import { useEffect, useId, useMemo, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { notify } from '../notices.js';
import { Field } from './field.js';

const SHOWN = 20;

// The parties a picker offers (`path`: /api/customers or /api/vendors), and
// `added(party)` to put one made in the picker beside them.
export function useParties(path) {
  const [parties, setParties] = useState([]);
  useEffect(() => {
    api.get(path, { silent: true }).then(setParties).catch(() => setParties([]));
  }, [path]);
  return { parties, added: (party) => setParties((list) => [...list, party]) };
}

// Names that start with the text (or have a word that does) first, then those containing it.
export function matchParties(list, text) {
  const q = text.trim().toLowerCase();
  if (!q) return list.slice(0, SHOWN);
  const starts = [];
  const inside = [];
  for (const p of list) {
    const name = p.name.toLowerCase();
    if (name.startsWith(q) || name.split(/\s+/).some((w) => w.startsWith(q))) starts.push(p);
    else if (name.includes(q)) inside.push(p);
  }
  return starts.concat(inside).slice(0, SHOWN);
}

export function PartyPicker({ parties, value, onChange, onAdded, role, noun, id, ...rest }) {
  const listId = useId();
  const selected = parties.find((p) => p.id === value) || null;
  const [text, setText] = useState(null); // null while not typing: show the selection
  const [active, setActive] = useState(0);
  const open = text !== null;
  const matches = useMemo(() => (open ? matchParties(parties, text) : []), [parties, text, open]);
  const exact = open && parties.find((p) => p.name.toLowerCase() === text.trim().toLowerCase());
  const options = open && text.trim() && !exact ? [...matches, 'add'] : matches;

  function choose(party) {
    setText(null);
    onChange(party ? party.id : null, party);
  }

  async function add() {
    const name = text.trim();
    setText(null);
    try {
      const made = await api.post('/api/payees', { name, role }, { silent: true });
      const party = { id: made.id, name, role, default_terms: '', default_account_id: null };
      notify(`Added ${name} as a ${noun}.`, 'info');
      if (onAdded) onAdded(party);
      onChange(party.id, party);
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
             placeholder=${`Type a ${noun}'s name`} value=${open ? text : selected ? selected.name : ''}
             onInput=${(e) => { setText(e.currentTarget.value); setActive(0); }}
             onFocus=${(e) => e.currentTarget.select()} onKeyDown=${keyDown} onBlur=${blur} />
      <ul id=${listId} role="listbox" class="combobox-list" hidden=${!open}>
        ${options.map((option, i) => html`
          <li key=${optionId(option)} id=${optionId(option)} role="option" aria-selected=${i === active ? 'true' : 'false'}
              class=${i === active ? 'active' : ''} onMouseDown=${(e) => { e.preventDefault(); take(option); }}>
            ${option === 'add' ? html`Add “${text.trim()}” as a ${noun}` : option.name}
          </li>`)}
        ${open && options.length === 0 && html`<li class="combobox-empty" role="presentation">No ${noun}s yet: type a name to add one.</li>`}
      </ul>
    </div>`;
}

export function PartyField({ label, value, onChange, parties, onAdded, role, noun, error, hint, required, ...rest }) {
  return html`
    <${Field} label=${label} error=${error} hint=${hint} required=${required}>
      ${(control) => html`<${PartyPicker} ...${control} ...${rest} parties=${parties} value=${value} onChange=${onChange}
                                          onAdded=${onAdded} role=${role} noun=${noun} />`}
    <//>`;
}
