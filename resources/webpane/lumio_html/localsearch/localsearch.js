(function () {
  'use strict';
  var L = window.lumio, M = 'Wq_LocalDbSearch', PAGE = 20, start = 0, total = 0;
  var COLUMNS = [['sTitle', '标题'], ['sAuthors', '作者'], ['sSource', '来源'], ['sKeyword', '关键词'],
                 ['sSummary', '摘要'], ['sYear', '年'], ['sPubTime', '出版时间'], ['sDoi', 'DOI']];
  function $(id) { return document.getElementById(id); }
  function status(t) { $('status').textContent = t; }

  L.ask(M, { cmd: 'getUserSyncroPath' }).then(function (r) { $('syncPath').textContent = L.json(r, {}).UserSyncroPath || ''; });
  L.ask(M, { cmd: 'getAllVun' }).then(function (r) {
    L.json(r, []).forEach(function (u) {
      var o = L.el('option', u.sVunName); o.value = u.sVunGuid; $('unit').appendChild(o);
    });
  });

  function addCondition() {
    var div = L.el('div', undefined, 'cond'), rel = L.el('select'), col = L.el('select'), val = L.el('input');
    ['AND', 'OR', 'NOT'].forEach(function (w) { var o = L.el('option', w); o.value = w; rel.appendChild(o); });
    COLUMNS.forEach(function (c) { var o = L.el('option', c[1]); o.value = c[0]; col.appendChild(o); });
    val.size = 30;
    div.appendChild(rel); div.appendChild(col); div.appendChild(val);
    $('conditions').appendChild(div);
  }
  addCondition();
  $('addCond').addEventListener('click', addCondition);

  function conditions() {
    var out = [];
    document.querySelectorAll('#conditions .cond').forEach(function (d) {
      var s = d.querySelectorAll('select'), v = d.querySelector('input').value;
      var value = s[1].value === 'sPubTime' && v.indexOf('-') > 0 ? v.split('-') : v;
      out.push({ column: s[1].value, value: value, relation: s[0].value });
    });
    return out;
  }
  function command(cmd) {
    return { cmd: cmd, vunGuid: $('unit').value, conditionArr: conditions(), bRecycle: $('recycle').checked ? 1 : 0,
             start: String(start), count: String(PAGE) };
  }
  function jump(cmd, info, key) { var c = { cmd: cmd }; c[key] = info; L.ask(M, c); }
  function link(text, fn) { var a = L.el('a', text); a.href = '#'; a.addEventListener('click', function (e) { e.preventDefault(); fn(); }); return a; }

  function search() {
    status('检索中…');
    L.ask(M, command('unitSearchTotal')).then(function (n) {
      total = +n || 0;
      $('page').textContent = total ? (start + 1) + '–' + Math.min(start + PAGE, total) + ' / ' + total : '0';
    });
    L.ask(M, command('unitSearch')).then(function (r) {
      var body = document.querySelector('#literature tbody');
      body.textContent = '';
      L.json(r, []).forEach(function (x) {
        var tr = L.el('tr'), acts = L.el('td');
        [x.sTitle, x.sAuthors, x.sVunName, x.sYear].forEach(function (t) { tr.appendChild(L.el('td', t || '')); });
        acts.appendChild(link('定位', function () { jump('onLiteratureJumpCategory', x, 'literatureInfo'); }));
        acts.appendChild(document.createTextNode(' '));
        acts.appendChild(link('全文', function () { jump('onLiteratureJumpFulltext', x, 'literatureInfo'); }));
        acts.appendChild(document.createTextNode(' '));
        acts.appendChild(link('文献夹', function () {
          L.ask(M, { cmd: 'onLiteratureQueryCategoryFullpath', sVunGuid: x.sVunGuid, sCategoryGuid: x.sCategoryGuid })
            .then(function (p) { var j = L.json(p, {}); $('folder').textContent = j.sCategoryFullpath || j.sError || ''; });
        }));
        if (/^https?:\/\//i.test(x.sLink || '')) {
          acts.appendChild(document.createTextNode(' '));
          acts.appendChild(link('链接', function () { L.ask(M, { cmd: 'onLinkJumpDefaultExplorer', sLink: x.sLink }); }));
        }
        tr.appendChild(acts);
        body.appendChild(tr);
      });
      status('');
    }, function (e) { status('检索失败：' + e.code); });
    L.ask(M, command('noteSearch')).then(function (r) {
      var body = document.querySelector('#notes tbody');
      body.textContent = '';
      L.json(r, []).forEach(function (n) {
        var tr = L.el('tr'), acts = L.el('td');
        tr.appendChild(L.el('td', n.sTitle || '')); tr.appendChild(L.el('td', n.sTxtContent || ''));
        acts.appendChild(link('打开', function () { jump('onNoteJumpFulltext', n, 'noteInfo'); }));
        tr.appendChild(acts);
        body.appendChild(tr);
      });
    });
  }
  $('go').addEventListener('click', function () { start = 0; search(); });
  $('prev').addEventListener('click', function () { if (start > 0) { start = Math.max(0, start - PAGE); search(); } });
  $('next').addEventListener('click', function () { if (start + PAGE < total) { start += PAGE; search(); } });
})();
