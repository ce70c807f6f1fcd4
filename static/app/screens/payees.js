import { html } from '../html.js';
import { Placeholder } from './placeholder.js';

export const Payees = () => html`<${Placeholder} title="Payees"
  about="The people and businesses you pay and are paid by." />`;
