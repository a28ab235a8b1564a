// Runs inside the module before start-up (emcc --pre-js): the data folder is
// the page's IndexedDB, read in before main and written back after every
// file the app replaces.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("vt-data");
  FS.syncfs(true, function (error) {
    if (error) console.warn("data folder: cannot read the kept data: " + error);
    removeRunDependency("vt-data");
  });
  // Every kept file is written whole beside its name and renamed over it (or
  // to a set-aside name), so a rename is when the folder has changed. The
  // writes back are one at a time, and one more follows a change that came
  // while one was under way. Module.vtDataChanges counts the changes and
  // Module.vtDataKept how many of them are in IndexedDB.
  var writing = false, again = false;
  Module.vtDataChanges = 0;
  Module.vtDataKept = 0;
  function writeBack() {
    writing = true;
    var upTo = Module.vtDataChanges;
    FS.syncfs(false, function (error) {
      writing = false;
      if (error) console.warn("data folder: cannot keep the data: " + error);
      else Module.vtDataKept = upTo;
      if (again) {
        again = false;
        writeBack();
      }
    });
  }
  function persist() {
    Module.vtDataChanges++;
    if (writing) again = true;
    else writeBack();
  }
  var rename = FS.rename;
  FS.rename = function (from, to) {
    var result = rename.apply(FS, arguments);
    if (String(to).startsWith("/data/")) persist();
    return result;
  };
});
