// Starts the application in the page's #app element.
import { render } from 'preact';
import { html } from './html.js';
import { App } from './app.js';
import { loadCompany } from './company.js';
import { startHeartbeat } from './heartbeat.js';

startHeartbeat();
loadCompany();
const root = document.getElementById('app');
root.textContent = '';
render(html`<${App} />`, root);
