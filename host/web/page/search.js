// SPDX-License-Identifier: GPL-3.0-or-later
// The search box of a site made by `magtool export site`, on the shelf and
// on every issue page. The index (search-index.js, tools/magtool/jobs/search_index.h)
// is loaded as a script the first time the box is used, so a site opened
// from file:// needs no server. Words fold as magtool folds them
// (tools/magtool/jobs/search_text.cpp): lower case, accents dropped, ñ kept; a
// line is found when every word of the query begins one of its words.
// window.kormalintaSearch.last holds the last search's query, hit count
// and the milliseconds from its keystroke to its results on the page.
'use strict';

(function () {
  const form = document.querySelector('form.search');
  if (!form) return;
  const root = form.dataset.root || '';
  const input = form.querySelector('input');
  const results = form.querySelector('.results');
  const api = { last: null, loaded: false };
  window.kormalintaSearch = api;
  let index = null, loading = null, words = [];

  const accented = 'ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÒÓÔÕÖÙÚÛÜÝàáâãäåçèéêëìíîïòóôõöùúûüýÿÑÆØÐÞ';
  const plain = 'aaaaaaceeeeiiiiooooouuuuyaaaaaaceeeeiiiiooooouuuuyyñæøðþ';
  function foldChar(c) {
    if (c >= 'A' && c <= 'Z') return c.toLowerCase();
    const at = accented.indexOf(c);
    if (at >= 0) return plain[at];
    const code = c.charCodeAt(0);
    if (code >= 0x391 && code <= 0x3A9 && code !== 0x3A2) return String.fromCharCode(code + 0x20);
    return c;
  }
  function fold(text) {
    let out = '';
    for (let i = 0; i < text.length; ++i) out += foldChar(text[i]);
    return out;
  }
  const wordChar = /[a-z0-9\u00b5\u00c0-\u00d6\u00d8-\u00f6\u00f8-\u024f\u0370-\u03ff]/;
  // The words of folded text with where each starts.
  function wordsOf(folded) {
    const found = [];
    let start = -1;
    for (let i = 0; i <= folded.length; ++i) {
      const inWord = i < folded.length && wordChar.test(folded[i]);
      if (inWord && start < 0) start = i;
      if (!inWord && start >= 0) { found.push({ word: folded.slice(start, i), at: start }); start = -1; }
    }
    return found;
  }

  function load() {
    if (!loading) {
      loading = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = root + 'search-index.js';
        script.onload = () => {
          index = window.KormalintaSearch;
          words = index.words ? index.words.split(' ') : [];
          // The lines of each word are written as differences.
          index.hits = index.hits.map(list => { let at = 0; return list.map(d => (at += d)); });
          api.loaded = true;
          resolve();
        };
        script.onerror = () => reject(new Error('the search index did not load'));
        document.head.appendChild(script);
      });
    }
    return loading;
  }

  // The first word not below `w` in the sorted list.
  function lowerBound(w) {
    let lo = 0, hi = words.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (words[mid] < w) lo = mid + 1; else hi = mid;
    }
    return lo;
  }

  // Page index * 32 + row of every line holding all of `want`, in order.
  function linesWith(want) {
    let lines = null;
    for (const w of want) {
      const here = new Set();
      for (let i = lowerBound(w); i < words.length && words[i].startsWith(w); ++i) {
        for (const h of index.hits[i]) here.add(h);
      }
      lines = lines === null ? here : new Set([...lines].filter(h => here.has(h)));
      if (lines.size === 0) break;
    }
    return [...lines].sort((a, b) => a - b);
  }

  function marked(line, want) {
    const folded = fold(line);
    const span = document.createElement('span');
    span.className = 'line';
    span.lang = 'es';
    let at = 0;
    for (const { word, at: start } of wordsOf(folded)) {
      const w = want.find(q => word.startsWith(q));
      if (!w) continue;
      span.append(line.slice(at, start));
      const mark = document.createElement('mark');
      mark.textContent = line.slice(start, start + w.length);
      span.append(mark);
      at = start + w.length;
    }
    span.append(line.slice(at));
    return span;
  }

  const shown = 200;
  function render(hits, want) {
    results.textContent = '';
    const count = document.createElement('p');
    count.className = 'count';
    count.textContent = hits.length === 0 ? 'Nothing found.' :
      hits.length + (hits.length === 1 ? ' line' : ' lines') +
      (hits.length > shown ? ', the first ' + shown + ' shown' : '');
    results.append(count);
    let list = null, issueAt = -1, articleAt = -1;
    for (const h of hits.slice(0, shown)) {
      const [issueNumber, article, page, lines] = index.pages[h >> 5];
      const row = h & 31;
      const issue = index.issues[issueNumber];
      if (issueNumber !== issueAt) {
        const heading = document.createElement('h2');
        heading.lang = 'es';
        heading.textContent = issue.title;
        results.append(heading);
        issueAt = issueNumber;
        articleAt = -1;
      }
      if (article !== articleAt) {
        const title = document.createElement('h3');
        title.lang = 'es';
        title.textContent = article + '. ' + (issue.articles[article - 1] || '');
        list = document.createElement('ul');
        results.append(title, list);
        articleAt = article;
      }
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = root + issue.dir + '/index.html#' + article + '/' + page;
      const where = document.createElement('span');
      where.className = 'where';
      where.textContent = 'page ' + page + ', line ' + row + ': ';
      link.append(where, marked(lines[row - 1], want));
      item.append(link);
      list.append(item);
    }
  }

  let pending = 0;
  async function search(since) {
    const query = input.value;
    const mine = ++pending;
    await load();
    if (mine !== pending) return;
    const want = wordsOf(fold(query)).map(w => w.word);
    if (want.length === 0) {
      results.textContent = '';
      api.last = { query, hits: 0, ms: performance.now() - since };
      return;
    }
    const hits = linesWith(want);
    render(hits, want);
    api.last = { query, hits: hits.length, ms: performance.now() - since };
  }

  input.addEventListener('focus', () => { load().catch(() => {}); });
  input.addEventListener('input', event => {
    search(event.timeStamp || performance.now()).catch(error => {
      results.textContent = error.message;
    });
  });
  // Enter opens the first result.
  form.addEventListener('submit', event => {
    event.preventDefault();
    const first = results.querySelector('a');
    if (first) first.click();
  });
  api.search = text => { input.value = text; return search(performance.now()); };
})();
