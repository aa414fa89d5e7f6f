// A stand-in for the parts of the maps JavaScript API that the viewer's map
// page uses: Map, LatLng, Marker, Polyline with its path (an MVCArray),
// InfoWindow, MapTypeId, Animation and event listeners. It draws nothing but
// the marker's icon, keeps what the page did, and reports every call back
// to the server it was loaded from:
//
//   POST /report?page=ID&seq=N&kind=KIND&tag=TAG   body: text
//
// kinds: "ready" (this script ran; tag: the page's address), "loaded" (the
// page's load handlers have run; body: the state as JSON), "call" (tag: the
// call, e.g. "Marker.setPosition"; body: its arguments as JSON, a LatLng as
// [lat, lng]), "page" (tag: a function of the page the viewer called,
// "move_pos" or "resizeWindow"; body: its arguments as JSON), "icon" (tag:
// "loaded" or "failed"), "error" (body: the
// message of an uncaught script error), "value" and "value-error" (answers
// to fakeMaps.reportValue). ID tells the pages apart when a view loads a
// new one; N orders the reports of one page.
(function () {
    'use strict';

    var origin = new URL(document.currentScript.src).origin;
    var pageId = Math.random().toString(36).slice(2) + '-' + Date.now().toString(36);
    var report = fakeMapsReporter(origin, pageId);

    function plain(value) {
        if (value instanceof LatLng)
            return [value.lat(), value.lng()];
        if (value instanceof Map) return '<Map>';
        if (value instanceof Marker) return '<Marker>';
        if (value instanceof Polyline) return '<Polyline>';
        if (value instanceof InfoWindow) return '<InfoWindow>';
        if (value instanceof MVCArray) return value.getArray().map(plain);
        if (typeof value === 'function') return '<function>';
        if (typeof Element !== 'undefined' && value instanceof Element) return '<#' + value.id + '>';
        if (Array.isArray(value)) return value.map(plain);
        if (value && typeof value === 'object') {
            var out = {};
            Object.keys(value).forEach(function (k) { out[k] = plain(value[k]); });
            return out;
        }
        return value;
    }

    function call(name, args) {
        report('call', name, JSON.stringify(plain(Array.prototype.slice.call(args))));
    }

    var instances = {maps: [], markers: [], polylines: [], infoWindows: []};
    var listeners = [];
    var errors = [];

    // Numbers as the real class takes them (strings are converted), the
    // latitude clamped to the poles, the longitude wrapped into [-180, 180).
    function LatLng(lat, lng) {
        lat = Number(lat);
        lng = Number(lng);
        this._lat = Math.max(-90, Math.min(90, lat));
        this._lng = (lng >= -180 && lng < 180) ? lng : ((lng + 180) % 360 + 360) % 360 - 180;
    }
    LatLng.prototype.lat = function () { return this._lat; };
    LatLng.prototype.lng = function () { return this._lng; };
    LatLng.prototype.equals = function (o) { return !!o && o.lat() === this._lat && o.lng() === this._lng; };
    LatLng.prototype.toString = function () { return '(' + this._lat + ', ' + this._lng + ')'; };
    LatLng.prototype.toJSON = function () { return {lat: this._lat, lng: this._lng}; };
    LatLng.prototype.toUrlValue = function (precision) {
        var p = precision === undefined ? 6 : precision;
        return Number(this._lat.toFixed(p)) + ',' + Number(this._lng.toFixed(p));
    };

    // The real array also keeps its size as a plain "length" property.
    function MVCArray(items) {
        this._items = (items || []).slice();
    }
    Object.defineProperty(MVCArray.prototype, 'length', {get: function () { return this._items.length; }});
    MVCArray.prototype.getArray = function () { return this._items; };
    MVCArray.prototype.getLength = function () { return this._items.length; };
    MVCArray.prototype.getAt = function (i) { return this._items[i]; };
    MVCArray.prototype.setAt = function (i, v) { call('MVCArray.setAt', arguments); this._items[i] = v; };
    MVCArray.prototype.insertAt = function (i, v) { call('MVCArray.insertAt', arguments); this._items.splice(i, 0, v); };
    MVCArray.prototype.removeAt = function (i) { call('MVCArray.removeAt', arguments); return this._items.splice(i, 1)[0]; };
    MVCArray.prototype.push = function (v) { call('MVCArray.push', arguments); this._items.push(v); return this._items.length; };
    MVCArray.prototype.pop = function () { call('MVCArray.pop', arguments); return this._items.pop(); };
    MVCArray.prototype.clear = function () { call('MVCArray.clear', arguments); this._items.length = 0; };
    MVCArray.prototype.forEach = function (f) { this._items.slice().forEach(f); };

    function toLatLng(value) {
        if (value instanceof LatLng || value === undefined || value === null)
            return value;
        return new LatLng(value.lat, value.lng);
    }

    function Map(div, options) {
        call('Map', arguments);
        options = options || {};
        this._div = div;
        this._zoom = options.zoom;
        this._center = toLatLng(options.center);
        this._mapTypeId = options.mapTypeId;
        this._pans = 0;
        instances.maps.push(this);
    }
    Map.prototype.getDiv = function () { return this._div; };
    Map.prototype.getCenter = function () { return this._center; };
    Map.prototype.setCenter = function (c) { call('Map.setCenter', arguments); this._center = toLatLng(c); };
    Map.prototype.panTo = function (c) { call('Map.panTo', arguments); this._center = toLatLng(c); this._pans++; };
    Map.prototype.getZoom = function () { return this._zoom; };
    Map.prototype.setZoom = function (z) { call('Map.setZoom', arguments); this._zoom = z; };
    Map.prototype.getMapTypeId = function () { return this._mapTypeId; };

    function Marker(options) {
        call('Marker', arguments);
        options = options || {};
        this._position = toLatLng(options.position);
        this._map = options.map || null;
        this._icon = options.icon;
        this._animation = options.animation;
        this._iconLoaded = null;
        instances.markers.push(this);
        this._showIcon();
    }
    // The icon is really loaded, so tests see whether its address works.
    Marker.prototype._showIcon = function () {
        var self = this;
        if (!this._map || typeof this._icon !== 'string')
            return;
        var img = document.createElement('img');
        img.className = 'fake-maps-marker';
        img.onload = function () { self._iconLoaded = true; report('icon', 'loaded', img.src); };
        img.onerror = function () { self._iconLoaded = false; report('icon', 'failed', img.src); };
        img.src = this._icon;
        var div = this._map.getDiv();
        if (div)
            div.appendChild(img);
    };
    Marker.prototype.getPosition = function () { return this._position; };
    Marker.prototype.setPosition = function (p) { call('Marker.setPosition', arguments); this._position = toLatLng(p); };
    Marker.prototype.getMap = function () { return this._map; };
    Marker.prototype.setMap = function (m) { call('Marker.setMap', arguments); this._map = m; };
    Marker.prototype.getIcon = function () { return this._icon; };

    function Polyline(options) {
        call('Polyline', arguments);
        options = options || {};
        this._options = options;
        this._map = options.map || null;
        this._path = options.path instanceof MVCArray ? options.path : new MVCArray((options.path || []).map(toLatLng));
        instances.polylines.push(this);
    }
    Polyline.prototype.getPath = function () { return this._path; };
    Polyline.prototype.setPath = function (p) {
        call('Polyline.setPath', arguments);
        this._path = p instanceof MVCArray ? p : new MVCArray((p || []).map(toLatLng));
    };
    Polyline.prototype.getMap = function () { return this._map; };
    Polyline.prototype.setMap = function (m) { call('Polyline.setMap', arguments); this._map = m; };

    function InfoWindow(options) {
        call('InfoWindow', arguments);
        options = options || {};
        this._maxWidth = options.maxWidth;
        this._content = options.content;
        this._position = toLatLng(options.position);
        this._open = false;
        this._anchor = null;
        instances.infoWindows.push(this);
    }
    InfoWindow.prototype.setContent = function (c) { call('InfoWindow.setContent', arguments); this._content = c; };
    InfoWindow.prototype.getContent = function () { return this._content; };
    InfoWindow.prototype.setPosition = function (p) { call('InfoWindow.setPosition', arguments); this._position = toLatLng(p); };
    InfoWindow.prototype.getPosition = function () { return this._position; };
    InfoWindow.prototype.open = function (map, anchor) {
        call('InfoWindow.open', arguments);
        this._open = true;
        this._anchor = anchor || null;
    };
    InfoWindow.prototype.close = function () { call('InfoWindow.close', arguments); this._open = false; };

    var event = {
        addListener: function (instance, name, handler) {
            call('event.addListener', arguments);
            var entry = {instance: instance, name: name, handler: handler};
            listeners.push(entry);
            return {remove: function () { listeners.splice(listeners.indexOf(entry), 1); }};
        },
        trigger: function (instance, name) {
            var args = Array.prototype.slice.call(arguments, 2);
            listeners.slice().forEach(function (l) {
                if (l.instance === instance && l.name === name)
                    l.handler.apply(instance, args);
            });
        },
        clearListeners: function (instance, name) {
            listeners = listeners.filter(function (l) { return !(l.instance === instance && l.name === name); });
        },
    };

    function last(list) { return list.length ? list[list.length - 1] : null; }
    function kindOf(o) {
        return o instanceof Marker ? 'marker' : o instanceof Map ? 'map' : o instanceof Polyline ? 'polyline' : 'other';
    }

    // Everything the page has done, as plain values.
    function state() {
        var map = last(instances.maps), marker = last(instances.markers);
        var poly = last(instances.polylines), info = last(instances.infoWindows);
        return {
            counts: {maps: instances.maps.length, markers: instances.markers.length,
                     polylines: instances.polylines.length, infoWindows: instances.infoWindows.length},
            map: map && {div: map._div ? map._div.id : null, zoom: map._zoom, center: plain(map._center),
                         mapTypeId: map._mapTypeId, pans: map._pans},
            marker: marker && {position: plain(marker._position), onMap: marker._map === map, icon: marker._icon,
                               animation: marker._animation, iconLoaded: marker._iconLoaded},
            polyline: poly && {strokeColor: poly._options.strokeColor, strokeOpacity: poly._options.strokeOpacity,
                               strokeWeight: poly._options.strokeWeight, onMap: poly._map === map,
                               path: plain(poly._path)},
            infoWindow: info && {maxWidth: info._maxWidth, content: info._content === undefined ? null : info._content,
                                 position: plain(info._position) || null, open: info._open,
                                 anchor: info._anchor ? kindOf(info._anchor) : null},
            listeners: listeners.map(function (l) { return kindOf(l.instance) + ':' + l.name; }),
            errors: errors.slice(),
        };
    }

    window.addEventListener('error', function (e) {
        errors.push(String(e.message));
        report('error', '', e.message);
    });
    window.addEventListener('load', function () {
        // The page's own functions, as the viewer calls them: each call is
        // reported (kind "page", tag: the function, body: its arguments as
        // JSON) before it runs. The viewer calls them only after the load.
        ['move_pos', 'resizeWindow'].forEach(function (name) {
            var f = window[name];
            if (typeof f !== 'function')
                return;
            window[name] = function () {
                report('page', name, JSON.stringify(Array.prototype.slice.call(arguments)));
                return f.apply(this, arguments);
            };
        });
        // After the page's own onload handler, which runs after this one.
        setTimeout(function () { report('loaded', '', JSON.stringify(state())); }, 0);
    });

    window.google = window.google || {};
    window.google.maps = {
        LatLng: LatLng,
        MVCArray: MVCArray,
        Map: Map,
        Marker: Marker,
        Polyline: Polyline,
        InfoWindow: InfoWindow,
        event: event,
        MapTypeId: {HYBRID: 'hybrid', ROADMAP: 'roadmap', SATELLITE: 'satellite', TERRAIN: 'terrain'},
        Animation: {BOUNCE: 1, DROP: 2},
    };

    // For tests: the state, and answers sent back through the server.
    window.fakeMaps = {
        pageId: pageId,
        state: state,
        report: report,
        reportValue: function (tag, compute) {
            try {
                report('value', tag, String(compute()));
            } catch (e) {
                report('value-error', tag, String(e));
            }
        },
    };

    report('ready', location.href, '');
})();
