(function () {
  'use strict';
  var L = window.lumio, records = [], rows = {};
  function status(t) { document.getElementById('status').textContent = t; }

  L.ask('Wq_WebSearch', { cmd: 'getUser' }).then(function (reply) {
    var u = L.json(reply, {});
    document.getElementById('user').textContent = u.user_id || '未登录';
    if (u.user_id) {
      document.getElementById('userBox').className = 'user known';
      document.title = '文献检索 · ' + u.user_id;
    }
  }, function (e) { document.getElementById('user').textContent = '—'; status('查询失败：' + e.text); });

  // The search address: the page's own "search" parameter (the program's configuration).
  function searchAddress() {
    var m = /[?&]search=([^&]*)/.exec(location.search);
    return m ? decodeURIComponent(m[1]) : '';
  }
  function show(list) {
    var body = document.querySelector('#results tbody');
    body.textContent = '';
    records = list;
    list.forEach(function (r, i) {
      var tr = L.el('tr'), box = L.el('input');
      box.type = 'checkbox'; box.checked = true; box.dataset.index = i;
      var td = L.el('td'); td.appendChild(box); tr.appendChild(td);
      [r.sTitle, r.sAuthors, r.sSource, r.sYear].forEach(function (t) { tr.appendChild(L.el('td', t || '')); });
      body.appendChild(tr);
    });
    status(list.length + ' 条结果');
  }
  document.getElementById('search').addEventListener('submit', function (ev) {
    ev.preventDefault();
    var base = searchAddress(), kw = document.getElementById('keyword').value;
    if (!base) { status('没有检索地址'); return; }
    status('检索中…');
    fetch(base + (base.indexOf('?') < 0 ? '?' : '&') + 'q=' + encodeURIComponent(kw))
      .then(function (r) { return r.json(); })
      .then(function (j) { show(Array.isArray(j) ? j : (j.literatures || [])); },
            function () { status('检索失败'); });
  });
  document.getElementById('import').addEventListener('click', function () {
    var chosen = [];
    document.querySelectorAll('#results tbody input:checked').forEach(function (b) {
      chosen.push(records[+b.dataset.index]);
    });
    if (!chosen.length) { status('没有选中的文献'); return; }
    var withText = document.getElementById('withFulltext').checked;
    L.ask('Wq_WebSearch', { cmd: 'import', literatures: chosen, bCefDownload: withText ? '1' : '0' })
      .then(function (reply) {
        var stored = L.json(reply, []);
        status('已导入 ' + chosen.length + ' 条');
        stored.forEach(function (r, i) {
          var url = (chosen[i] && chosen[i].sFullTextUrl) || '';
          if (url && r.sLiterGuid) window.addDownloadTask([Object.assign({}, r, { sFullTextUrl: url })]);
        });
      }, function (e) { status('导入失败：' + e.code); });
  });

  function row(guid, title) {
    if (rows[guid]) return rows[guid];
    var tr = L.el('tr'), bar = L.el('span', undefined, 'bar'), fill = L.el('span');
    bar.appendChild(fill);
    var a = L.el('td', title || guid), b = L.el('td'), c = L.el('td');
    b.appendChild(bar);
    tr.appendChild(a); tr.appendChild(b); tr.appendChild(c);
    document.querySelector('#downloads tbody').appendChild(tr);
    return (rows[guid] = { fill: fill, file: c });
  }
  // The program asks for full texts of records (its own list, or the import above).
  window.addDownloadTask = function (list) {
    (list || []).forEach(function (r) {
      var url = r.sFullTextUrl || r.sLink;
      if (!url || !r.sLiterGuid) return;
      row(r.sLiterGuid, r.sTitle);
      L.ask('Wq_WebSearch', { cmd: 'startDownloadFile', url: url,
                              literatureInfo: { sLiterGuid: r.sLiterGuid, sTitle: r.sTitle || '' } });
    });
  };
  // Progress and end of a download the program runs for this page.
  window.onFileDownloadUpdate = function (guid, text) {
    var d = L.json(text, null);
    if (!d) return;
    var r = row(guid);
    var pct = +d.PercentComplete;
    r.fill.style.width = (d.IsComplete === '1' ? 100 : (pct > 0 ? pct : 0)) + '%';
    if (d.IsHtmlFile === '1') r.file.textContent = '不是全文（网页）';
    else if (d.IsComplete === '1') r.file.textContent = d.FinalPath || '没有保存';
    else if (d.IsCanceled === '1' || d.IsValid === '0') r.file.textContent = '下载失败';
  };
})();
