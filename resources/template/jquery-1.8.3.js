/*
 * Small DOM helpers of the Zemto application page. The page head loads this
 * file under this name before common.js; it is our own code and offers only
 * what common.js uses.
 */
(function (global) {
    "use strict";

    // Runs fn once the document has been parsed.
    function ready(fn) {
        if (document.readyState === "loading") {
            document.addEventListener("DOMContentLoaded", fn);
        } else {
            fn();
        }
    }

    // Calls handler(element, event) for clicks on elements matching selector,
    // including elements added after the call.
    function onClick(selector, handler) {
        document.addEventListener("click", function (event) {
            var element = event.target && event.target.closest ? event.target.closest(selector) : null;
            if (element) {
                handler(element, event);
            }
        });
    }

    // The value of the first hidden input with the class name inside element.
    function hiddenValue(element, className) {
        var input = element ? element.querySelector("input." + className) : null;
        return input ? input.value : "";
    }

    global.ZemtoDom = { ready: ready, onClick: onClick, hiddenValue: hiddenValue };
})(window);
