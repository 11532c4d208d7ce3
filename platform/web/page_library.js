// What the game's C++ calls on the page (platform/web_*.cpp), through skyfloaterPage of
// game_module.js.
mergeInto(LibraryManager.library, {
  sf_page_toggle_full_screen: function () {
    skyfloaterPage.toggleFullScreen();
    return 1;
  },
  sf_page_keep_files: function () {
    skyfloaterPage.keepFiles();
  },
  sf_page_run_ending: function () {
    skyfloaterPage.runEnding();
  },
  sf_page_frame_shown: function () {
    skyfloaterPage.frameShown();
  },
  sf_page_show_message: function (title, text) {
    skyfloaterPage.showMessage(UTF8ToString(title), UTF8ToString(text));
  },
  sf_page_pick_colour: function (rgb, chosen) {
    var colour = skyfloaterPage.pickColour(rgb);
    if (colour < 0) return 0;
    HEAP32[chosen >> 2] = colour;
    return 1;
  },
});
