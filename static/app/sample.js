// The picker's "Try the sample company" button and the unlock page it leads
// to. The build runs in a background request, so the page (and its
// heartbeat) stays open; its stage lines are shown as they come.
const PASSWORD_KEY = 'quilby.samplePassword';

async function readLines() {
  const reply = await fetch('/api/sample-company/progress');
  return reply.ok ? (await reply.json()).lines || [] : [];
}

function showLines(list, lines) {
  list.replaceChildren(...lines.map((line) => Object.assign(document.createElement('li'), { textContent: line })));
}

async function buildSample(button, status, list) {
  button.disabled = true;
  status.hidden = false;
  status.querySelector('.sample-state').textContent = 'Building the sample company…';
  let running = true;
  const request = fetch('/sample-company', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' });
  const poll = async () => {
    while (running) {
      showLines(list, await readLines());
      await new Promise((done) => setTimeout(done, 300));
    }
  };
  poll();
  try {
    const reply = await request;
    const answer = await reply.json().catch(() => ({}));
    running = false;
    if (!reply.ok || !answer.redirect) throw new Error(answer.error || 'The sample company could not be built.');
    showLines(list, await readLines());
    if (answer.password) sessionStorage.setItem(PASSWORD_KEY, answer.password);
    status.querySelector('.sample-state').textContent = 'Opening the sample company…';
    window.location.assign(answer.redirect);
  } catch (err) {
    running = false;
    status.querySelector('.sample-state').textContent = err.message;
    status.classList.add('notice-error');
    button.disabled = false;
  }
}

const button = document.getElementById('sample-button');
if (button) {
  const status = document.getElementById('sample-progress');
  const list = status.querySelector('ol');
  button.addEventListener('click', () => buildSample(button, status, list));
}

const password = document.getElementById('password');
const notice = document.getElementById('sample-notice');
const stored = sessionStorage.getItem(PASSWORD_KEY);
if (notice && password && stored) {
  password.value = stored;
  sessionStorage.removeItem(PASSWORD_KEY);
  notice.textContent = `The sample company is ready. Its password, ${stored}, is filled in below: press Open.`;
}
