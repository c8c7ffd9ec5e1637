// The workflow graph: draws what the graph panel hands over (one JSON text holding the visible
// nodes and links) into the svg "graph-svg" as a force-directed layout, with D3, which the program
// evaluates into the page before its first drawing. Zoom, dragging, the tooltip and neighbour
// highlighting live in the page; colours come from classes, so a theme switch needs no redraw.
// Every name and text is set as text, never as markup.
//
// The layout is worked out in a worker of its own where the page can start one (D3 handed over
// through useD3 keeps its text for it), so restyling and painting never hold it up; the page shows
// the worker's newest positions on every frame while a frame stays quick. A graph too slow for
// that (restyling thousands of elements takes longer than a frame) is shown a few times a second
// and once at rest instead, its link labels hidden until then; a graph of many nodes gets its
// texts after its first drawing and hides its node names too. Without a worker the page steps
// the layout itself, the same way: on every frame, or between frames for a slow graph. A drag
// stops the worker and moves the layout in the page, frame by frame. Positions found are kept by
// node id: the next drawing of the same nodes and links starts from them, at rest.
(function () {
  if (window.__zolm_graph) return;

  var KINDS = ['queue', 'eventgrid', 'invoke', 'other'];
  var GROUPS = ['http', 'queue', 'blob', 'recurrence', 'generic'];
  var simulation = null;
  // The layout runs as many steps as fit in this much of each frame, then moves the elements.
  var FRAME_BUDGET_MS = 16;
  // When the page spends longer than this between frames on top of the layout's own steps
  // (restyling and painting what moved), the motion is too slow to follow: the layout then works
  // between frames.
  var SLOW_FRAME_MS = 50;
  // This many such frames in a row make a graph slow: one alone may be the first drawing of new
  // elements, or the page busy with something else.
  var SLOW_FRAMES = 3;
  // Between frames the layout steps this long before letting the page handle its events.
  var SLICE_MS = 40;
  // Positions are shown at most this often while the layout works between frames, and never so
  // often that showing them takes more than a quarter of the time.
  var PLACE_EVERY_MS = 250;
  // A drawing of more nodes than this hides its texts (node names and link labels) while it
  // moves: drawing thousands of texts is what makes its first drawing and its frames slow.
  var LARGE_NODES = 500;
  // The worker posts its positions after stepping about this long.
  var POST_EVERY_MS = 16;
  // settled: the newest drawing's layout has come to rest; draws: drawings so far; placed:
  // times the newest drawing's elements were moved to the layout's positions.
  var graph = { settled: false, draws: 0, placed: 0 };
  // Node id -> the last position the layout gave it, and the links of that drawing.
  var kept = new Map();
  var keptLinks = null;
  // The layout worker's script (D3 and the layout); null until D3 comes through useD3.
  var workerUrl = null;
  // The newest drawing's layout worker while it works, and one ready for the next drawing.
  var worker = null;
  var spare = null;

  // A task as soon as the page is free, without the delay that nested timers get.
  var later = (function () {
    if (typeof MessageChannel === 'undefined') {
      return function (run) {
        setTimeout(run, 0);
      };
    }
    var channel = new MessageChannel();
    var queue = [];
    channel.port1.onmessage = function () {
      queue.shift()();
    };
    return function (run) {
      queue.push(run);
      channel.port2.postMessage(0);
    };
  })();

  function kindOf(link) {
    return KINDS.indexOf(link.kind) >= 0 ? link.kind : 'other';
  }
  function groupOf(node) {
    return GROUPS.indexOf(node.group) >= 0 ? node.group : 'generic';
  }

  function showTooltip(tooltip, node) {
    var name = document.createElement('b');
    name.textContent = node.id;
    tooltip.replaceChildren(
      name,
      document.createElement('br'),
      document.createTextNode(node.trigger === '' ? 'no trigger' : node.trigger),
    );
    tooltip.style.display = 'block';
  }

  // The force layout of a drawing, stopped: the caller steps it. Its text also runs in the layout
  // worker, so it reaches nothing but its arguments.
  function simulate(d3, nodes, links, width, height) {
    return d3
      .forceSimulation(nodes)
      .force(
        'link',
        d3
          .forceLink(links)
          .id(function (n) {
            return n.id;
          })
          .distance(140),
      )
      .force('charge', d3.forceManyBody().strength(-400))
      .force('center', d3.forceCenter(width / 2, height / 2))
      .force('collision', d3.forceCollide(30))
      // A weak pull to the middle keeps chains that share no workflow from drifting apart.
      .force('x', d3.forceX(width / 2).strength(0.06))
      .force('y', d3.forceY(height / 2).strength(0.06))
      .stop();
  }
  graph.simulate = function (nodes, links, width, height) {
    return simulate(window.d3, nodes, links, width, height);
  };

  // Installs D3 from the function that holds its bundle, and makes from the bundle's text the
  // layout worker's script and a first worker, which reads D3 while the first drawing is built.
  graph.useD3 = function (bundle) {
    bundle();
    var text = '(' + bundle + ')();\nvar simulate = ' + simulate + ';\n';
    text += '(' + layoutWorker + ')(self, simulate);\n';
    try {
      workerUrl = URL.createObjectURL(new Blob([text], { type: 'text/javascript' }));
    } catch (e) {
      workerUrl = null;
    }
    spare = newWorker();
  };

  // The layout worker's own code (run from its text): steps one layout to rest, posting the
  // positions as [x0, y0, x1, y1, ...] about every postEveryMs and once at rest.
  function layoutWorker(scope, simulate) {
    scope.onmessage = function (event) {
      var job = event.data;
      var nodes = job.nodes;
      var layout = simulate(scope.d3, nodes, job.links, job.width, job.height);
      var moving = true;
      while (moving) {
        var start = performance.now();
        do {
          layout.tick();
          moving = layout.alpha() >= layout.alphaMin();
        } while (moving && performance.now() - start < job.postEveryMs);
        var at = new Float64Array(nodes.length * 2);
        for (var i = 0; i < nodes.length; i += 1) {
          at[2 * i] = nodes[i].x;
          at[2 * i + 1] = nodes[i].y;
        }
        scope.postMessage({ at: at, alpha: layout.alpha(), done: !moving }, [at.buffer]);
      }
    };
  }

  // A layout worker, or null where the page cannot run one.
  function newWorker() {
    if (workerUrl === null || typeof Worker === 'undefined') return null;
    try {
      return new Worker(workerUrl);
    } catch (e) {
      return null;
    }
  }

  function stopWorker() {
    if (worker) worker.terminate();
    worker = null;
  }

  // Starts the layout of these nodes (their starting positions set) and links in a worker that
  // calls back with each batch of positions, or with null when it fails; null where the page
  // cannot run a worker.
  function startWorker(nodes, links, width, height, positions) {
    var started = spare || newWorker();
    spare = null;
    if (!started) return null;
    started.onmessage = function (event) {
      if (worker === started) positions(event.data);
    };
    started.onerror = function () {
      if (worker === started) positions(null);
    };
    started.postMessage({
      nodes: nodes.map(function (n) {
        return { id: n.id, x: n.x, y: n.y };
      }),
      links: links.map(function (l) {
        return { source: l.source.id, target: l.target.id };
      }),
      width: width,
      height: height,
      postEveryMs: POST_EVERY_MS,
    });
    return started;
  }

  function linksKey(links) {
    return JSON.stringify(
      links.map(function (l) {
        return [l.source, l.target, l.kind];
      }),
    );
  }

  graph.draw = function (text) {
    var data = JSON.parse(text);
    var svgElement = document.getElementById('graph-svg');
    if (!svgElement) return;
    if (simulation) simulation.stop();
    simulation = null;
    stopWorker();
    svgElement.replaceChildren();
    graph.draws += 1;
    graph.placed = 0;
    graph.settled = false;
    var d3 = window.d3;
    if (!d3) return;

    var box = svgElement.getBoundingClientRect();
    var width = box.width || 800;
    var height = box.height || 600;
    var nodes = data.nodes;
    var links = data.links;
    var tooltip = document.getElementById('graph-tooltip');
    var linkKey = linksKey(links);
    var resumed = nodes.length > 0 && linkKey === keptLinks;
    var unplaced = nodes.filter(function (n) {
      var at = kept.get(n.id);
      if (at) {
        n.x = at.x;
        n.y = at.y;
      }
      return !at;
    });
    if (unplaced.length > 0) resumed = false;
    keptLinks = linkKey;

    var svg = d3.select(svgElement);
    var root = svg.append('g');
    svg
      .call(
        d3
          .zoom()
          .scaleExtent([0.1, 4])
          .on('zoom', function (event) {
            root.attr('transform', event.transform);
          }),
      )
      .on('dblclick.zoom', null);

    svg
      .append('defs')
      .selectAll('marker')
      .data(KINDS)
      .join('marker')
      .attr('id', function (kind) {
        return 'arrow-' + kind;
      })
      .attr('viewBox', '0 -5 10 10')
      .attr('refX', 22)
      .attr('refY', 0)
      .attr('markerWidth', 6)
      .attr('markerHeight', 6)
      .attr('orient', 'auto')
      .append('path')
      .attr('class', function (kind) {
        return 'graph-arrow graph-arrow-' + kind;
      })
      .attr('d', 'M0,-5L10,0L0,5');

    var lines = root
      .append('g')
      .selectAll('line')
      .data(links)
      .join('line')
      .attr('class', function (l) {
        return 'graph-link graph-link-' + kindOf(l);
      })
      .attr('fill', 'none')
      .attr('stroke-opacity', 0.5)
      .attr('stroke-width', function (l) {
        return kindOf(l) === 'invoke' ? 1 : 2;
      })
      .attr('stroke-dasharray', function (l) {
        return kindOf(l) === 'invoke' ? '6 3' : null;
      })
      .attr('marker-end', function (l) {
        return 'url(#arrow-' + kindOf(l) + ')';
      });

    var labelLayer = root.append('g');
    // Filled by addTexts.
    var labels = labelLayer.selectAll('text');

    simulation = graph.simulate(nodes, links, width, height);
    // D3 starts new nodes on a spiral around the origin; the first drawing shows them around the
    // middle, where the layout takes them.
    unplaced.forEach(function (n) {
      n.x += width / 2;
      n.y += height / 2;
    });
    var own = simulation;
    var running = false;
    var frameAsked = false;
    var dragging = 0;
    var slow = false;
    var slowFrames = 0;
    var lastFrame = 0;
    var stepped = 0;
    var sliceEnd = 0;
    var placedLast = false;
    var lastPlaced = 0;
    var placeGap = PLACE_EVERY_MS;
    var textsShown = true;
    var large = nodes.length > LARGE_NODES;
    // The worker's positions are newer than the ones shown.
    var fresh = false;

    function moving() {
      return own.alpha() >= own.alphaMin();
    }
    // Link labels, and a large graph's node names, hidden while the layout moves.
    function showTexts(on) {
      if (on === textsShown) return;
      textsShown = on;
      labelLayer.attr('display', on ? null : 'none');
      if (large) names.attr('display', on ? null : 'none');
    }
    function rest() {
      running = false;
      lastFrame = 0;
      stepped = 0;
      showTexts(true);
      place();
      graph.settled = true;
      if (!spare) spare = newWorker();
    }
    function nextFrame() {
      if (frameAsked) return;
      frameAsked = true;
      window.requestAnimationFrame(function (now) {
        frameAsked = false;
        frame(now);
      });
    }
    // Each frame shows the newest positions: the worker's, or as many of the page's own steps as
    // fit. Frames the page takes long to draw make the graph slow for the rest of its layout.
    function frame(now) {
      if (simulation !== own || !running) return;
      if (lastFrame && now - lastFrame - stepped > SLOW_FRAME_MS) slowFrames += 1;
      else slowFrames = 0;
      if (slowFrames >= SLOW_FRAMES) slow = true;
      if (worker) {
        showFromWorker(now);
        nextFrame();
        return;
      }
      lastFrame = now;
      if (slow && !dragging) {
        lastFrame = 0;
        sliceEnd = 0;
        later(slice);
        return;
      }
      if (slow) showTexts(false);
      var start = performance.now();
      do own.tick();
      while (moving() && performance.now() - start < FRAME_BUDGET_MS);
      stepped = performance.now() - start;
      if (!moving()) {
        rest();
        return;
      }
      place();
      nextFrame();
    }
    // A slow graph shows the worker's positions a few times a second, a quick one on every frame.
    function showFromWorker(now) {
      // The time since a frame that placed: mostly drawing those positions.
      if (placedLast && lastFrame) placeGap = Math.max(PLACE_EVERY_MS, 4 * (now - lastFrame));
      placedLast = false;
      lastFrame = now;
      stepped = 0;
      if (slow) showTexts(false);
      if (!fresh || (slow && now - lastPlaced < placeGap)) return;
      place();
      fresh = false;
      lastPlaced = now;
      placedLast = slow;
    }
    // A batch of positions from the worker; null when the worker failed, and the page steps on.
    function fromWorker(batch) {
      if (!batch) {
        stopWorker();
        return;
      }
      var at = batch.at;
      nodes.forEach(function (n, i) {
        n.x = at[2 * i];
        n.y = at[2 * i + 1];
      });
      own.alpha(batch.alpha);
      fresh = true;
      if (batch.done) {
        stopWorker();
        rest();
      }
    }
    // Steps between frames; the page draws only what place() changed, a few times a second.
    function slice() {
      if (simulation !== own) return;
      if (dragging) {
        nextFrame();
        return;
      }
      showTexts(false);
      var start = performance.now();
      // The time the page took since a slice that placed: mostly drawing those positions.
      if (placedLast && sliceEnd) placeGap = Math.max(PLACE_EVERY_MS, 4 * (start - sliceEnd));
      placedLast = false;
      do own.tick();
      while (moving() && performance.now() - start < SLICE_MS);
      if (!moving()) {
        rest();
        return;
      }
      if (performance.now() - lastPlaced >= placeGap) {
        place();
        lastPlaced = performance.now();
        placedLast = true;
      }
      sliceEnd = performance.now();
      later(slice);
    }
    function wake() {
      graph.settled = false;
      if (running) return;
      running = true;
      nextFrame();
    }

    var drag = d3
      .drag()
      .on('start', function (event, n) {
        dragging += 1;
        // The page moves a dragged layout itself, from the worker's newest positions.
        stopWorker();
        if (!event.active) {
          own.alphaTarget(0.3).alpha(Math.max(own.alpha(), 0.3));
          wake();
        }
        n.fx = n.x;
        n.fy = n.y;
      })
      .on('drag', function (event, n) {
        n.fx = event.x;
        n.fy = event.y;
      })
      .on('end', function (event, n) {
        dragging = Math.max(0, dragging - 1);
        if (!event.active) own.alphaTarget(0);
        n.fx = null;
        n.fy = null;
      });

    var groups = root.append('g').selectAll('g').data(nodes).join('g').call(drag);
    var circles = groups
      .append('circle')
      .attr('class', function (n) {
        return 'graph-node graph-node-' + groupOf(n);
      })
      .attr('r', function (n) {
        return groupOf(n) === 'generic' ? 6 : 10;
      })
      .attr('stroke-width', 2)
      .attr('cursor', 'pointer');
    // Filled by addTexts.
    var names = groups.select('text');

    // The link labels and node names. A large graph gets them after its first drawing, which
    // then shows sooner; they are hidden until it rests.
    function addTexts() {
      if (simulation !== own) return;
      labels = labelLayer
        .selectAll('text')
        .data(
          links.filter(function (l) {
            return kindOf(l) !== 'invoke';
          }),
        )
        .join('text')
        .attr('class', 'graph-link-label')
        .attr('font-size', '9px')
        .attr('pointer-events', 'none')
        .text(function (l) {
          return l.label.replace('queue:', '');
        });
      names = groups
        .append('text')
        .attr('class', 'graph-node-name')
        .attr('dx', 14)
        .attr('dy', 4)
        .attr('font-size', '11px')
        .attr('pointer-events', 'none')
        .text(function (n) {
          return n.id;
        });
      if (large && !textsShown) names.attr('display', 'none');
      else if (graph.settled) place();
    }

    groups
      .on('mouseover', function (event, n) {
        if (tooltip) showTooltip(tooltip, n);
      })
      .on('mousemove', function (event) {
        if (!tooltip) return;
        tooltip.style.left = event.clientX + 12 + 'px';
        tooltip.style.top = event.clientY - 20 + 'px';
      })
      .on('mouseout', function () {
        if (tooltip) tooltip.style.display = 'none';
      })
      .on('click', function (event, n) {
        var near = new Set([n.id]);
        links.forEach(function (l) {
          if (l.source.id === n.id) near.add(l.target.id);
          if (l.target.id === n.id) near.add(l.source.id);
        });
        var both = function (l) {
          return near.has(l.source.id) && near.has(l.target.id);
        };
        circles.attr('fill-opacity', function (m) {
          return near.has(m.id) ? 1 : 0.15;
        });
        names.attr('fill-opacity', function (m) {
          return near.has(m.id) ? 1 : 0.2;
        });
        lines.attr('stroke-opacity', function (l) {
          return both(l) ? 0.9 : 0.1;
        });
        labels.attr('fill-opacity', function (l) {
          return both(l) ? 1 : 0.1;
        });
      });

    svg.on('dblclick', function () {
      circles.attr('fill-opacity', 1);
      names.attr('fill-opacity', 1);
      lines.attr('stroke-opacity', 0.5);
      labels.attr('fill-opacity', 1);
    });

    function place() {
      lines
        .attr('x1', function (l) {
          return l.source.x;
        })
        .attr('y1', function (l) {
          return l.source.y;
        })
        .attr('x2', function (l) {
          return l.target.x;
        })
        .attr('y2', function (l) {
          return l.target.y;
        });
      // Hidden labels are placed when they show again.
      if (textsShown) {
        labels
          .attr('x', function (l) {
            return (l.source.x + l.target.x) / 2;
          })
          .attr('y', function (l) {
            return (l.source.y + l.target.y) / 2;
          });
      }
      groups.attr('transform', function (n) {
        kept.set(n.id, { x: n.x, y: n.y });
        return 'translate(' + n.x + ',' + n.y + ')';
      });
      graph.placed += 1;
    }
    if (resumed || !large) addTexts();
    if (resumed) {
      own.alpha(0);
      rest();
      return;
    }
    // The first drawing shows the starting positions at once: a frame of elements not yet placed
    // would cost as much to draw.
    if (large) {
      showTexts(false);
      window.requestAnimationFrame(function () {
        window.requestAnimationFrame(addTexts);
      });
    }
    place();
    worker = startWorker(nodes, links, width, height, fromWorker);
    wake();
  };

  window.__zolm_graph = graph;
})();
