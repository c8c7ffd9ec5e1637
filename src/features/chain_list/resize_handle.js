// Dragging the element with id "resize-handle" sets the width of the element before it (the chain
// list) between 160 and 520 pixels. Installed once per page, when the document starts: the
// listener sits on the document, so it serves every handle the page ever shows.
(function () {
  if (window.__zolm_monitor_resize_init) return;
  window.__zolm_monitor_resize_init = true;
  document.addEventListener('mousedown', function (e) {
    var handle = e.target;
    if (!handle || handle.id !== 'resize-handle') return;
    e.preventDefault();
    var list = handle.previousElementSibling;
    if (!list) return;
    var startX = e.clientX;
    var startWidth = list.getBoundingClientRect().width;
    handle.classList.add('dragging');
    var body = document.body.style;
    body.cursor = 'col-resize';
    body.userSelect = 'none';
    body.webkitUserSelect = 'none';
    function move(ev) {
      var width = startWidth + (ev.clientX - startX);
      width = Math.max(160, Math.min(520, width));
      list.style.width = width + 'px';
    }
    function up() {
      handle.classList.remove('dragging');
      body.cursor = '';
      body.userSelect = '';
      body.webkitUserSelect = '';
      document.removeEventListener('mousemove', move);
      document.removeEventListener('mouseup', up);
    }
    document.addEventListener('mousemove', move);
    document.addEventListener('mouseup', up);
  });
})();
