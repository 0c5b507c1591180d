// The pages' road to the program: one query "module:json" answered once.
(function () {
  'use strict';
  window.lumio = {
    ask: function (module, command) {
      return new Promise(function (resolve, reject) {
        if (typeof window.cefQuery !== 'function') { reject({ code: -1, text: 'no bridge' }); return; }
        window.cefQuery({
          request: module + ':' + JSON.stringify(command),
          persistent: false,
          onSuccess: function (reply) { resolve(reply); },
          onFailure: function (code, text) { reject({ code: code, text: text }); }
        });
      });
    },
    json: function (text, fallback) {
      try { return text ? JSON.parse(text) : fallback; } catch (e) { return fallback; }
    },
    el: function (tag, text, cls) {
      var e = document.createElement(tag);
      if (text !== undefined) e.textContent = text;
      if (cls) e.className = cls;
      return e;
    }
  };
})();
