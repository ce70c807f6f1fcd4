// A labelled form field: the label, the control, a hint and an inline error,
// tied together with ids so that screen readers read them with the control.
// `children` is a function that receives the control's accessibility props.
import { useId } from 'preact/hooks';
import { html } from '../html.js';

export function Field({ label, error, hint, required = false, class: extra = '', children }) {
  const id = useId();
  const hintId = hint ? `${id}-hint` : null;
  const errorId = error ? `${id}-error` : null;
  const control = {
    id,
    required,
    'aria-invalid': error ? 'true' : undefined,
    'aria-describedby': [hintId, errorId].filter(Boolean).join(' ') || undefined,
  };
  return html`
    <div class=${`field ${error ? 'field-invalid' : ''} ${extra}`}>
      <label for=${id}>${label}${required && html`<span class="required" aria-hidden="true"> *</span>`}</label>
      ${children(control)}
      ${hint && html`<p class="hint" id=${hintId}>${hint}</p>`}
      ${error && html`<p class="field-error" id=${errorId}>${error}</p>`}
    </div>`;
}

// A text field whose value lives in the caller's state.
export function TextField({ label, value, onChange, error, hint, required, type = 'text', ...rest }) {
  return html`
    <${Field} label=${label} error=${error} hint=${hint} required=${required}>
      ${(control) => html`
        <input ...${control} ...${rest} type=${type} value=${value ?? ''}
               onInput=${(e) => onChange(e.currentTarget.value)} />`}
    <//>`;
}

// options: [{ value, label }]
export function SelectField({ label, value, onChange, options, error, hint, required, ...rest }) {
  return html`
    <${Field} label=${label} error=${error} hint=${hint} required=${required}>
      ${(control) => html`
        <select ...${control} ...${rest} value=${value ?? ''}
                onChange=${(e) => onChange(e.currentTarget.value)}>
          ${options.map((o) => html`<option key=${o.value} value=${o.value}>${o.label}</option>`)}
        </select>`}
    <//>`;
}

export function CheckboxField({ label, checked, onChange, hint, ...rest }) {
  const id = useId();
  return html`
    <div class="field field-check">
      <input type="checkbox" id=${id} ...${rest} checked=${!!checked}
             aria-describedby=${hint ? `${id}-hint` : undefined}
             onChange=${(e) => onChange(e.currentTarget.checked)} />
      <label for=${id}>${label}</label>
      ${hint && html`<p class="hint" id=${`${id}-hint`}>${hint}</p>`}
    </div>`;
}
