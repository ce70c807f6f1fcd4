import { html } from '../html.js';
import { Placeholder } from './placeholder.js';

export const Settings = () => html`<${Placeholder} title="Settings"
  about="The company profile, its date format, Segments and e-mail." />`;
