// The application: picks the screen for the current address, keeps the
// focus at the top of a new screen, and handles Close Quilby.
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { html } from './html.js';
import { api } from './api.js';
import { announce } from './books-channel.js';
import { company } from './company.js';
import { stopHeartbeat } from './heartbeat.js';
import { Layout } from './layout.js';
import { matchPath, useRoute } from './router.js';
import { useStore } from './store.js';
import { ROUTES } from './subsystems.js';
import { Closed } from './screens/closed.js';
import { NotFound } from './screens/not-found.js';

function resolve(path) {
  for (const route of ROUTES) {
    const params = matchPath(route.pattern, path);
    if (params) return { ...route, params };
  }
  return { section: null, screen: NotFound, params: {} };
}

export function App() {
  const route = useRoute();
  const { name } = useStore(company);
  const [closed, setClosed] = useState(false);
  const first = useRef(true);
  const { screen: Screen, section, params } = resolve(route.path);

  // In the layout pass of the new screen: an effect after paint waits for an
  // animation frame, and could take the keyboard from a field typed in meanwhile.
  useLayoutEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    const heading = document.querySelector('#main h1');
    if (heading) heading.focus();
  }, [route.path]);

  async function closeApp() {
    const answer = await api.post('/api/shutdown', {});
    if (answer && answer.shutdown) {
      announce('locked');
      stopHeartbeat();
      setClosed(true);
    }
  }

  if (closed) return html`<${Closed} />`;
  return html`
    <${Layout} section=${section} companyName=${name} onCloseApp=${closeApp} registerId=${section === '/register' ? params.id : null}>
      <${Screen} key=${route.path} params=${params} query=${route.query} />
    <//>`;
}
