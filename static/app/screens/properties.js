import { html } from '../html.js';
import { Placeholder } from './placeholder.js';

export const Properties = () => html`<${Placeholder} title="Properties"
  about="Properties and business lines, used as Segments on entries and documents." />`;
