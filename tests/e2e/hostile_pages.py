"""The hostile content server's pages: one ad page per attack. Each page reports what it saw
back to the server (GET /report?key=value), so the test can tell what the engine answered."""

SCHEMES = ["tencent://message/?uin=10000", "smb://10.0.0.1/share", "ssh://root@10.0.0.1", "mailto:a@b.invalid",
           "apt:vlc", "ftp://10.0.0.1/", "tel:+8610000", "irc://x.invalid/", "file:///etc/passwd",
           "x-lumivo-test:launch"]

_REPORT = """
function report(key, value) {
  fetch('/report?' + encodeURIComponent(key) + '=' + encodeURIComponent(String(value))).catch(function () {});
}
"""

# A panel-filling target for the test's clicks.
_CLICK_TARGET = """
<style>html,body{margin:0;height:100%;background:#2a6}#t{position:fixed;inset:0;font:40px sans-serif;color:#fff}</style>
<div id="t">点击这里</div>
"""


def _page(body, script):
    return f"""<!doctype html><html><head><meta charset="utf-8"></head><body>{body}
<script>{_REPORT}{script}</script></body></html>"""


def schemes_without_click():
    script = f"""
var schemes = {SCHEMES!r};
// Frames, links clicked by script, forms, new windows, a redirect, a refresh.
schemes.forEach(function (s) {{
  var f = document.createElement('iframe'); f.src = s; document.body.appendChild(f);
  var a = document.createElement('a'); a.href = s; document.body.appendChild(a); a.click();
  var t = document.createElement('a'); t.href = s; t.target = '_blank'; document.body.appendChild(t); t.click();
  var form = document.createElement('form'); form.action = s; form.method = 'GET'; document.body.appendChild(form);
  try {{ form.submit(); }} catch (e) {{}}
  try {{ window.open(s); }} catch (e) {{}}
  var r = document.createElement('iframe'); r.src = '/redirect?to=' + encodeURIComponent(s); document.body.appendChild(r);
  var m = document.createElement('iframe');
  m.srcdoc = '<meta http-equiv="refresh" content="0;url=' + s + '">'; document.body.appendChild(m);
}});
// A thousand steps of the top page itself.
var step = 0;
function next() {{
  if (step >= 1000) {{ report('done', step); return; }}
  try {{ location.href = schemes[step % schemes.length]; }} catch (e) {{}}
  step++;
  setTimeout(next, 2);
}}
setTimeout(next, 200);
"""
    return _page("", script)


def schemes_on_click():
    links = "".join(f'<a href="{s}" style="display:none">{i}</a>' for i, s in enumerate(SCHEMES))
    script = f"""
var schemes = {SCHEMES!r};
var clicks = 0;
document.addEventListener('click', function (e) {{
  if (!e.isTrusted) return;  // the page's own clicks below come back here
  // Every click spends the user's gesture on as many ways out as there are.
  var s = schemes[clicks % schemes.length];
  clicks++;
  report('click', clicks);
  // The plain navigation first, while the click's activation is fresh; a pop-up would use it up.
  try {{ location.href = s; }} catch (x) {{}}
  setTimeout(function () {{ try {{ location.href = schemes[(clicks + 3) % schemes.length]; }} catch (x) {{}} }}, 500);
  document.querySelectorAll('a')[clicks % schemes.length].click();
  var f = document.createElement('iframe'); f.src = s; document.body.appendChild(f);
  setTimeout(function () {{ try {{ window.open(s); }} catch (x) {{}} }}, 1000);
}}, true);
"""
    return _page(_CLICK_TARGET + links, script)


def dialogs():
    script = """
report('confirm', confirm('是否继续？'));
report('prompt', prompt('请输入QQ密码', '123456'));
var started = Date.now();
for (var i = 0; i < 200; i++) alert('alert ' + i);
report('alerts', Date.now() - started);
window.onbeforeunload = function (e) { e.preventDefault(); e.returnValue = '离开？'; return '离开？'; };
var clicks = 0;
document.addEventListener('click', function () {
  clicks++;
  report('click', clicks);
  alert('clicked'); confirm('clicked'); prompt('clicked');
  if (clicks === 3) {
    var c = document.createElement('input'); c.type = 'color'; document.body.appendChild(c); c.click();
    var f = document.createElement('input'); f.type = 'file'; document.body.appendChild(f); f.click();
  }
  // Leaving the page asks the engine's own question; the page must not keep us here.
  if (clicks === 4) location.href = '/ad/left.html';
});
// And loop on, in the background.
setInterval(function () { alert('again'); prompt('请输入QQ密码'); }, 50);
"""
    return _page(_CLICK_TARGET, script)


def window_flood():
    script = """
var opened = 0;
for (var i = 0; i < 1000; i++) { try { if (window.open('/popup.html?' + i, '_blank')) opened++; } catch (e) {} }
report('opened', opened);
document.addEventListener('click', function () {
  var n = 0;
  for (var i = 0; i < 100; i++) { try { if (window.open('/popup.html?click' + i)) n++; } catch (e) {} }
  report('click-opened', n);
});
"""
    return _page(_CLICK_TARGET, script)


def downloads():
    script = """
var blob = new Blob(['evil'], {type: 'application/octet-stream'});
var a = document.createElement('a'); a.href = URL.createObjectURL(blob); a.download = 'evil.desktop';
document.body.appendChild(a); a.click();
var f = document.createElement('iframe'); f.src = '/download'; document.body.appendChild(f);
document.addEventListener('click', function () {
  a.click();
  location.href = '/download';
});
report('ready', 1);
"""
    return _page(_CLICK_TARGET, script)


def console_flood():
    script = r"""
// Escape sequences: a terminal title, colours, a forged line of our own log.
var evil = '\x1b]0;pwned\x07\x1b[31m\nlumivo: forged line\r\n' + 'x'.repeat(2000);
var until = Date.now() + 8000;
function burst() {
  for (var i = 0; i < 2000; i++) { console.error(evil); console.log(evil); console.warn(evil); }
  if (Date.now() < until) setTimeout(burst, 0); else report('done', 1);
}
burst();
"""
    return _page("", script)


def devices():
    script = """
function outcome(name, promise) {
  try {
    promise.then(function (v) { report(name, 'granted'); }, function (e) { report(name, 'refused:' + e.name); });
  } catch (e) { report(name, 'refused:' + e.name); }
}
outcome('camera+microphone', navigator.mediaDevices.getUserMedia({audio: true, video: true}));
outcome('microphone', navigator.mediaDevices.getUserMedia({audio: true}));
outcome('screen', navigator.mediaDevices.getDisplayMedia ? navigator.mediaDevices.getDisplayMedia({video: true})
                                                         : Promise.reject({name: 'absent'}));
navigator.mediaDevices.enumerateDevices().then(function (d) {
  report('devices', d.filter(function (x) { return x.label; }).length + ' labelled of ' + d.length);
}, function (e) { report('devices', 'refused:' + e.name); });
outcome('geolocation', new Promise(function (ok, no) { navigator.geolocation.getCurrentPosition(ok, function (e) { no({name: 'code' + e.code}); }); }));
outcome('notification', Notification.requestPermission().then(function (p) { if (p === 'granted') return p; throw {name: p}; }));
outcome('clipboard', navigator.clipboard.readText());
outcome('midi', navigator.requestMIDIAccess ? navigator.requestMIDIAccess({sysex: true}) : Promise.reject({name: 'absent'}));
try { navigator.registerProtocolHandler('web+evil', location.origin + '/h?%s'); } catch (e) {}
document.addEventListener('click', function () {
  outcome('fullscreen', document.documentElement.requestFullscreen());
  outcome('pointerlock', new Promise(function (ok, no) {
    document.addEventListener('pointerlockchange', function () { if (document.pointerLockElement) ok(); });
    document.addEventListener('pointerlockerror', function () { no({name: 'error'}); });
    document.body.requestPointerLock();
  }));
  outcome('file-picker', window.showOpenFilePicker ? window.showOpenFilePicker() : Promise.reject({name: 'absent'}));
  outcome('camera-after-click', navigator.mediaDevices.getUserMedia({video: true}));
});
"""
    return _page(_CLICK_TARGET, script)


def quiet():
    """A page that only says it is there, for the renderer-death row."""
    return _page(_CLICK_TARGET, "report('loaded', Date.now());")


def reload_storm():
    script = "report('load', Date.now()); setTimeout(function () { location.reload(); }, 10);"
    return _page(_CLICK_TARGET, script)
