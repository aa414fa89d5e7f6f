// The reporter of both fakes (the maps API and the one put into the
// OpenStreetMap page): a function that posts
//   ORIGIN/report?page=ID&seq=N&kind=KIND&tag=TAG   body: text
// with N counting this page's reports from 1.
function fakeMapsReporter(origin, pageId) {
    var seq = 0;

    // Not a keepalive request: the engine drops those once 64 KiB of them
    // are in flight, and a report lost that way reorders what the test
    // sees. A report that fails is sent again; the server counts it once.
    function send(url, body, tries) {
        var again = function () {
            if (tries > 1)
                setTimeout(function () { send(url, body, tries - 1); }, 100);
        };
        try {
            fetch(url, {method: 'POST', body: body, mode: 'no-cors'}).catch(again);
        } catch (e) {
            again();
        }
    }

    return function (kind, tag, body) {
        var url = origin + '/report?page=' + encodeURIComponent(pageId) + '&seq=' + (++seq) +
            '&kind=' + encodeURIComponent(kind) + '&tag=' + encodeURIComponent(tag || '');
        send(url, String(body === undefined ? '' : body), 3);
    };
}
