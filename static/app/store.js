// A tiny observable value shared between components, and the hook that
// re-renders a component when it changes.
import { useEffect, useState } from 'preact/hooks';

export function createStore(initial) {
  let value = initial;
  const listeners = new Set();
  return {
    get: () => value,
    set(next) {
      value = typeof next === 'function' ? next(value) : next;
      for (const listener of [...listeners]) listener(value);
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export function useStore(store) {
  const [value, setValue] = useState(store.get());
  useEffect(() => {
    setValue(store.get()); // a change between render and subscription
    return store.subscribe(setValue);
  }, [store]);
  return value;
}

// A list the server keeps, loaded once on first use and shared: `store`
// holds { list, loaded }, `reload()` fetches it again, `useList()` gives it
// to a component. `load` is the fetch (a promise of the array).
export function createListStore(load) {
  const store = createStore({ list: [], loaded: false });
  let pending = null;
  function reload() {
    pending = load()
      .then((list) => store.set({ list: Array.isArray(list) ? list : [], loaded: true }))
      .catch(() => store.set({ ...store.get(), loaded: true }));
    return pending;
  }
  function useList() {
    const state = useStore(store);
    useEffect(() => {
      if (!pending) reload();
    }, []);
    return state;
  }
  return { store, reload, useList };
}
