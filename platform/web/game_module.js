// The game's side of the page, run inside the program's module before it starts: where the
// game's files live, the browser storage behind the save folder, and what the page is told.
// The page (page.js) gives its hooks in Module.page before it loads the program.
var skyfloaterPage = (function () {
  var hooks = Module['page'] || {};
  var call = function (name, args) {
    if (typeof hooks[name] === 'function') hooks[name].apply(null, args || []);
  };
  // The save folder is $XDG_DATA_HOME/skyfloater below this folder, kept in IndexedDB.
  var STORAGE = '/persist';
  var syncing = false;
  var again = false;
  var framesShown = 0;

  // Copies the files changed in memory into the browser's storage; one copy at a time, and
  // one more after it when files changed meanwhile.
  function keepFiles() {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) console.warn('Skyfloater: the browser did not keep the saved files (' + error + ')');
      if (again) {
        again = false;
        keepFiles();
      } else {
        call('filesKept', [!error]);
      }
    });
  }

  Module['thisProgram'] = '/game/skyfloater';
  Module['preRun'] = (Module['preRun'] || []).concat([function () {
    // The game's files, rebuilt by the page from its data (page.js), go where the desktop
    // game has them; the program starts once they are in place.
    addRunDependency('skyfloater-files');
    Module['gameFiles'].then(function (files) {
      files.forEach(function (file) {
        var slash = file.name.lastIndexOf('/');
        var folder = file.name.slice(0, slash) || '/';
        FS.createPath('/', folder, true, true);
        FS.createDataFile(folder, file.name.slice(slash + 1), file.data, true, true, true);
      });
      removeRunDependency('skyfloater-files');
    });
    FS.mkdir(STORAGE);
    FS.mount(IDBFS, {}, STORAGE);
    ENV['XDG_DATA_HOME'] = STORAGE;
    // The program starts once the stored files are back in place.
    addRunDependency('skyfloater-storage');
    FS.syncfs(true, function (error) {
      if (error) console.warn('Skyfloater: the browser storage could not be read (' + error + ')');
      removeRunDependency('skyfloater-storage');
    });
  }]);
  Module['onRuntimeInitialized'] = function () {
    if (performance.mark) performance.mark('skyfloater:started');
    // The game folder is the page's data: not a place to write, so the game saves into the
    // save folder, as an installed game does.
    FS.chmod('/game', 365 /* 0555 */);
  };
  Module['onExit'] = function (status) {
    call('ended', [status]);
  };
  Module['onAbort'] = function (what) {
    call('failed', [String(what)]);
  };

  return {
    keepFiles: keepFiles,
    frameShown: function () {
      framesShown += 1;
      Module['framesShown'] = framesShown;
      // For the benchmark: the first frame's time from the start of navigation, and the time
      // of every frame while Module.frameTimes is a list.
      var now = performance.now();
      if (Module['frameTimes']) Module['frameTimes'].push(now);
      call('frameShown', []);
      if (framesShown === 1) {
        Module['firstFrameAt'] = now;
        if (performance.mark) performance.mark('skyfloater:first-frame');
        call('firstFrame', []);
      }
    },
    runEnding: function () { call('ending', []); },
    toggleFullScreen: function () { call('toggleFullScreen', []); },
    showMessage: function (title, text) { call('message', [title, text]); },
    pickColour: function (rgb) { return hooks.pickColour ? hooks.pickColour(rgb) : -1; },
  };
})();
