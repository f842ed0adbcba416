/*
 * Behaviour of the Zemto application page.
 *
 * Commands go to the program through the web view's script message handler
 * "zemto": the message is the JSON text
 * {"command": <number>, "texts": [...], "token": <the page's token>}, the list
 * of texts in the order the program expects (element 1 is the argument; the
 * save command passes the file path as element 0). The token comes from the
 * page's head (meta "zemto-page-token"); the program takes commands only from
 * its generated page with the token of its last build.
 *
 *   5313  open an application        ["", "<application id>,<instance id>,<owner id>"]
 *   5314  show an application's page  ["", "<application id>"]
 *   5315  install an application      ["", "<application id>"]
 *   5317  open a link in the browser  ["", "<url>"]
 *   5321  save a file                 ["<path of a local file>"]
 *
 * The program answers through jumpUrl (the address to open, "" when it could
 * not be made) and errorMessage (the text of a failed install). Both show
 * their texts as text, never as markup.
 */
(function (global) {
    "use strict";

    function pageToken() {
        var meta = document.querySelector("meta[name='zemto-page-token']");
        return meta ? meta.getAttribute("content") : "";
    }

    function sendCommand(command, texts) {
        var handler = global.zemto;
        if (handler && typeof handler.postMessage === "function") {
            handler.postMessage(JSON.stringify({ command: command, texts: texts, token: pageToken() }));
        }
    }

    var noticeTimer = null;

    // A short notice at the top of the page; text is shown as text, never as markup.
    function showNotice(text) {
        var notice = document.getElementById("zemto_notice");
        if (!notice) {
            notice = document.createElement("div");
            notice.id = "zemto_notice";
            notice.className = "zemto_notice";
            document.body.appendChild(notice);
        }
        notice.textContent = text;
        notice.style.display = "block";
        if (noticeTimer) {
            clearTimeout(noticeTimer);
        }
        noticeTimer = setTimeout(function () {
            notice.style.display = "none";
        }, 4000);
    }

    // The application opens in this view; the service button brings the
    // page back.
    global.jumpUrl = function (url) {
        if (!url || !/^https?:\/\//i.test(url)) {
            showNotice("无法打开该应用，请稍后重试");
            return;
        }
        global.location.assign(url);
    };

    global.errorMessage = function (message) {
        showNotice(message ? "安装失败：" + message : "安装失败，请稍后重试");
    };

    global.zemtoOpenLink = function (url) {
        sendCommand(5317, ["", url]);
    };

    global.zemtoSaveFile = function (path) {
        sendCommand(5321, [path]);
    };

    ZemtoDom.ready(function () {
        ZemtoDom.onClick(".install_applications_list", function (tile) {
            sendCommand(5313, ["", ZemtoDom.hiddenValue(tile, "application_id")]);
        });
        ZemtoDom.onClick(".install_detail", function (span) {
            var row = span.closest(".applications_list");
            sendCommand(5314, ["", ZemtoDom.hiddenValue(row, "uninstall_application_ids")]);
        });
        ZemtoDom.onClick(".install_app", function (span) {
            if (span.classList.contains("has_install")) {
                return;
            }
            var row = span.closest(".applications_list");
            sendCommand(5315, ["", ZemtoDom.hiddenValue(row, "uninstall_application_ids")]);
        });
        ZemtoDom.onClick("a[href^='http']", function (link, event) {
            event.preventDefault();
            sendCommand(5317, ["", link.href]);
        });
    });
})(window);
