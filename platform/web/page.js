// The page around the browser game: loading with a progress bar, the picture scaled to the
// window, the line about sound, the notices (no WebGL 2, the game's messages, the end of a
// run), full screen, the colour input, and the hidden tab.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var status = document.getElementById('status');
  var notice = document.getElementById('notice');
  var soundLine = document.getElementById('sound');
  var colourInput = document.getElementById('colour');

  function showNotice(title, text) {
    notice.textContent = '';
    var heading = document.createElement('h1');
    heading.textContent = title;
    notice.appendChild(heading);
    notice.appendChild(document.createTextNode(text));
    notice.hidden = false;
  }

  // The picture at the largest size that fits the window, its aspect kept.
  function fit() {
    var scale = Math.min(window.innerWidth / canvas.width, window.innerHeight / canvas.height);
    canvas.style.setProperty('width', Math.floor(canvas.width * scale) + 'px', 'important');
    canvas.style.setProperty('height', Math.floor(canvas.height * scale) + 'px', 'important');
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  // The program and its data load side by side from the start, while the browser still
  // readies WebGL (a first context can take it a good part of a second): the WebAssembly
  // compiles while it arrives, and the data is unpacked into the game's files
  // (unpack_files.js) as soon as it is in. Marks on the page's timeline say when.
  function mark(name) {
    if (performance.mark) performance.mark('skyfloater:' + name);
  }
  var loads = window.AbortController ? new AbortController() : null;
  var stopped = false;
  function failedToLoad(error) {
    if (stopped) return;
    stopped = true;
    loading.hidden = true;
    showNotice('Skyfloater could not load', String(error));
  }
  function fetchOk(url) {
    return fetch(url, loads ? { signal: loads.signal } : {}).then(function (response) {
      if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
      return response;
    });
  }
  var program = fetchOk('skyfloater.wasm').then(function (response) {
    // Streaming needs the server to say what the file is; any other server gets it whole.
    var type = response.headers.get('Content-Type') || '';
    if (WebAssembly.compileStreaming && type.split(';')[0].trim() === 'application/wasm')
      return WebAssembly.compileStreaming(response);
    return response.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
  }).then(function (module) {
    mark('compiled');
    return module;
  });
  var gameFiles = fetchOk('skyfloater.data').then(function (response) {
    // The bar follows the data as it arrives; a server that compresses it says no length of
    // what arrives, and the bar then fills at the end.
    var total = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body || !response.body.getReader || response.headers.get('Content-Encoding'))
      return response.arrayBuffer();
    var reader = response.body.getReader();
    var parts = [];
    var received = 0;
    function next() {
      return reader.read().then(function (part) {
        if (part.done) return parts;
        parts.push(part.value);
        received += part.value.length;
        if (total) fill.style.width = Math.min(100, 100 * received / total).toFixed(1) + '%';
        return next();
      });
    }
    return next().then(function () {
      var bytes = new Uint8Array(received);
      var at = 0;
      parts.forEach(function (part) { bytes.set(part, at); at += part.length; });
      return bytes;
    });
  }).then(function (bytes) {
    mark('data');
    status.textContent = 'Starting';
    var files = unpackFiles(bytes);
    mark('unpacked');
    return files;
  });
  program.catch(failedToLoad);
  gameFiles.catch(failedToLoad);

  var probe = document.createElement('canvas');
  if (!probe.getContext('webgl2')) {
    stopped = true;
    if (loads) loads.abort();
    loading.hidden = true;
    canvas.hidden = true;
    showNotice('Skyfloater cannot run here',
               'This browser offers no WebGL 2, which the game draws with. ' +
               'Turn on hardware acceleration or WebGL in its settings, or try another browser.');
    return;
  }

  // Sound starts with the first key or click (emscripten resumes SDL's audio then). A key
  // that does not count as the player's (Escape) leaves that resume waiting for a later one,
  // and when the game ends meanwhile its sound is closed and the waiting resume fails: nobody
  // waits for it, so its failure is taken here rather than reported on the console.
  var Sound = window.AudioContext || window.webkitAudioContext;
  if (Sound && Sound.prototype.resume) {
    var resume = Sound.prototype.resume;
    Sound.prototype.resume = function () {
      var resumed = resume.apply(this, arguments);
      if (resumed && resumed.catch) resumed.catch(function () {});
      return resumed;
    };
  }
  function audioRunning() {
    var sdl = Module['SDL2'];
    return !!(sdl && sdl.audioContext && sdl.audioContext.state === 'running');
  }
  var soundTimer = setInterval(function () {
    if (audioRunning()) {
      soundLine.hidden = true;
      clearInterval(soundTimer);
    }
  }, 100);

  // Colour picking: the first call opens the input, the chosen colour comes back through a
  // second press of C (platform/web_colour_picker.cpp).
  var chosenColour = -1;
  function pressKey(code, keyCode) {
    var init = { code: code, key: code.slice(-1).toLowerCase(), keyCode: keyCode, which: keyCode,
                 bubbles: true, cancelable: true };
    window.dispatchEvent(new KeyboardEvent('keydown', init));
    setTimeout(function () { window.dispatchEvent(new KeyboardEvent('keyup', init)); }, 50);
  }
  colourInput.addEventListener('change', function () {
    chosenColour = parseInt(colourInput.value.slice(1), 16);
    pressKey('KeyC', 67);
    canvas.focus();
  });

  // The end of a run (Escape): a still screen that starts the game again on a key or click,
  // once the browser has kept the saved files.
  var ended = false;
  var filesPending = false;
  var restartWanted = false;
  function restart() {
    if (filesPending) {
      restartWanted = true;
      return;
    }
    window.location.reload();
  }
  function onEndedInput(event) {
    if (!ended) return;
    event.preventDefault();
    restart();
  }

  // Full screen (Shift+F, which the game takes at the release of F). The browser switches
  // only within the event of the player's key, and the game reads its keys at its next frame,
  // which on a busy machine can come after the browser has stopped counting the key as the
  // player's: so the page switches at the release of F itself, and the game's own call in its
  // next pass finds the switch made. A call while the browser is still switching is made
  // once that switch is over, so quick presses never cross a switch under way.
  var switchedAtKey = false;
  var switching = false;
  var switchAgain = false;
  function switchFullScreen() {
    if (switching) {
      switchAgain = !switchAgain;
      return;
    }
    var request = document.fullscreenElement
      ? document.exitFullscreen()
      : document.getElementById('stage').requestFullscreen();
    if (!request || !request.then) return;
    switching = true;
    var settled = function () {
      switching = false;
      if (switchAgain) {
        switchAgain = false;
        switchFullScreen();
      }
    };
    request.then(settled, settled);
  }
  window.addEventListener('keyup', function (event) {
    if (ended || event.code !== 'KeyF' || !event.shiftKey) return;
    switchedAtKey = true;
    switchFullScreen();
  }, true);

  var page = {
    firstFrame: function () {
      loading.hidden = true;
      if (!audioRunning()) soundLine.hidden = false;
    },
    message: function (title, text) {
      showNotice(title, text);
    },
    filesKept: function () {
      filesPending = false;
      if (restartWanted) window.location.reload();
    },
    ending: function () {
      filesPending = true;
      setTimeout(function () {
        ended = true;
        soundLine.hidden = true;
        if (notice.hidden) showNotice('Skyfloater', 'The game has ended.\nPress a key or click to play again.');
        window.addEventListener('keydown', onEndedInput, true);
        window.addEventListener('mousedown', onEndedInput, true);
      }, 0);
    },
    saving: function () {
      filesPending = true;
    },
    failed: function (what) {
      showNotice('Skyfloater stopped', 'The game stopped because of an error: ' + what);
    },
    toggleFullScreen: function () {
      // Shift+F was switched at its own key event; anything else switches now.
      if (switchedAtKey) {
        switchedAtKey = false;
        return;
      }
      switchFullScreen();
    },
    frameShown: function () {
      // The game's pass after the key has seen it: a switch made at the key that the game
      // did not take up is not kept for a later call.
      switchedAtKey = false;
    },
    pickColour: function (rgb) {
      if (chosenColour >= 0) {
        var colour = chosenColour;
        chosenColour = -1;
        return colour;
      }
      colourInput.value = '#' + ('000000' + rgb.toString(16)).slice(-6);
      colourInput.click();
      return -1;
    },
  };

  // A hidden tab gets no frames: one pass right away lets the game see it and hold the run,
  // its clock and its sounds, as a hidden window does.
  document.addEventListener('visibilitychange', function () {
    if (document.hidden && Module['_sf_host_pass_now'])
      setTimeout(function () { Module['_sf_host_pass_now'](); }, 0);
  });

  window.Module = {
    page: page,
    canvas: canvas,
    gameFiles: gameFiles,
    instantiateWasm: function (imports, receive) {
      program.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          mark('instantiated');
          receive(instance, module);
        });
      }).catch(failedToLoad);
      return {};
    },
    setStatus: function (text) {
      if (text) status.textContent = text.replace(/\.+$/, '');
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
  };
  var script = document.createElement('script');
  script.src = 'skyfloater.js';
  script.async = true;
  document.body.appendChild(script);
})();
