// The navigation bridge, linked into hewn.js (--js-library): Detour meshes, queries and crowds of
// the browser's Recast/Detour (loaded by navigation-load.js) for
// src/platform/navigation/web/WebRecastNavigation.cpp, which keeps every decision on its side.
// Numbers cross as the C structs that file lays out; a mesh is a handle, 0 for none.
mergeInto(LibraryManager.library, {
  $HewnNav: {
    meshes: [null],
    // Detour's status bits.
    FAILURE: 0x80000000,
    SUCCESS: 0x40000000,
    PARTIAL_RESULT: 1 << 6,
    // Where a crowd agent keeps `partial` (after `bool active; unsigned char state;`), which the
    // bindings do not expose: null until checked on the first agent, -1 when not found there.
    partialAt: null,
    // dtPathCorridor: float m_pos[3], m_target[3]; dtPolyRef* m_path; int m_npath, m_maxPath.
    // Checked on the first placed agent: null until then, false when not found.
    corridorLayout: null,
    MAX_VISITED: 16,  // dtPathCorridor::movePosition's
    corridorAt: function (m, ag) {
      return HewnNav.corridorLayout ? m.R.getPointer(ag.get_corridor()) : 0;
    },
    checkCorridor: function (m, ag, ref, pos) {
      if (HewnNav.corridorLayout !== null) return;
      var R = m.R, c = R.getPointer(ag.get_corridor()) >> 2;
      HewnNav.corridorLayout = R.HEAPF32[c] === Math.fround(pos[0]) &&
        R.HEAPF32[c + 2] === Math.fround(pos[2]) && R.HEAP32[c + 7] === 1 &&
        R.HEAP32[c + 8] >= 1 && R.HEAPU32[R.HEAPU32[c + 6] >> 2] === ref;
    },
    movePosition: function (m, c, pos) {
      var R = m.R;
      var start = [R.HEAPF32[c], R.HEAPF32[c + 1], R.HEAPF32[c + 2]];
      var first = R.HEAPU32[R.HEAPU32[c + 6] >> 2];
      var st = m.query.moveAlongSurface(first, start, pos, m.filter, m.point, m.visited, HewnNav.MAX_VISITED);
      if (((st >>> 0) & HewnNav.SUCCESS) === 0) return;
      var visited = [];
      for (var v = 0; v < m.visited.size; ++v) visited.push(m.visited.get(v) >>> 0);
      HewnNav.mergeStartMoved(R, c, visited);
      var result = [m.point.x, m.point.y, m.point.z];
      // Stays on top of the mesh.
      m.height.value = start[1];
      m.query.getPolyHeight(R.HEAPU32[R.HEAPU32[c + 6] >> 2], result, m.height);
      R.HEAPF32[c] = result[0];
      R.HEAPF32[c + 1] = m.height.value;
      R.HEAPF32[c + 2] = result[2];
    },
    // dtMergeCorridorStartMoved: the corridor starts with the polygons moved through.
    mergeStartMoved: function (R, c, visited) {
      var U = R.HEAPU32, at = U[c + 6] >> 2, npath = R.HEAP32[c + 7], maxPath = R.HEAP32[c + 8];
      var nvisited = visited.length, furthestPath = -1, furthestVisited = -1;
      for (var i = npath - 1; i >= 0 && furthestPath < 0; --i)
        for (var j = nvisited - 1; j >= 0; --j)
          if (U[at + i] === visited[j]) {
            furthestPath = i;
            furthestVisited = j;
          }
      if (furthestPath === -1 || furthestVisited === -1) return;
      var req = nvisited - furthestVisited;
      var orig = Math.min(furthestPath + 1, npath);
      var size = Math.max(0, npath - orig);
      if (req + size > maxPath) size = maxPath - req;
      if (size) U.copyWithin(at + req, at + orig, at + orig + size);
      for (var k = 0; k < req; ++k) U[at + k] = visited[nvisited - 1 - k];
      R.HEAP32[c + 7] = req + size;
    },
    lib: function () { return Module['hewnRecast'] ? Module['hewnRecast'].Raw : null; },
    failed: function (status) { return ((status >>> 0) & HewnNav.FAILURE) !== 0; },
    vec: function (ptr) {
      var i = ptr >> 2;
      return [HEAPF32[i], HEAPF32[i + 1], HEAPF32[i + 2]];
    },
    putVec: function (ptr, x, y, z) {
      var i = ptr >> 2;
      HEAPF32[i] = x; HEAPF32[i + 1] = y; HEAPF32[i + 2] = z;
    },
    // Copies count items of the game's heap view into a new array of the library's.
    array: function (R, Type, heapName, ptr, count) {
      var a = new R[Type]();
      a.resize(count);
      var from = heapName === 'f32' ? HEAPF32 : HEAP32;
      var to = heapName === 'f32' ? R.HEAPF32 : R.HEAP32;
      to.set(from.subarray(ptr >> 2, (ptr >> 2) + count), a.getDataPointer() >> 2);
      return a;
    },

    // The solo-mesh pipeline of navigation/recast/NavMeshBuilder.cpp, step for step, with the
    // config the C++ side worked out. A mesh handle, or a negative reason.
    build: function (cfgPtr, vertsPtr, nv, trisPtr, nt) {
      var Raw = HewnNav.lib();
      if (!Raw) return -1;
      var R = Raw.Module, rc = Raw.Recast;
      var i = cfgPtr >> 2;
      var c = {
        width: HEAP32[i], height: HEAP32[i + 1],
        bmin: [HEAPF32[i + 2], HEAPF32[i + 3], HEAPF32[i + 4]],
        bmax: [HEAPF32[i + 5], HEAPF32[i + 6], HEAPF32[i + 7]],
        cs: HEAPF32[i + 8], ch: HEAPF32[i + 9], walkableSlopeAngle: HEAPF32[i + 10],
        walkableHeight: HEAP32[i + 11], walkableClimb: HEAP32[i + 12],
        walkableRadius: HEAP32[i + 13], maxEdgeLen: HEAP32[i + 14],
        maxSimplificationError: HEAPF32[i + 15], minRegionArea: HEAP32[i + 16],
        mergeRegionArea: HEAP32[i + 17], maxVertsPerPoly: HEAP32[i + 18],
        detailSampleDist: HEAPF32[i + 19], detailSampleMaxError: HEAPF32[i + 20],
        agentHeight: HEAPF32[i + 21], agentRadius: HEAPF32[i + 22], agentClimb: HEAPF32[i + 23],
      };
      var verts = HewnNav.array(R, 'FloatArray', 'f32', vertsPtr, nv * 3);
      var tris = HewnNav.array(R, 'IntArray', 'i32', trisPtr, nt * 3);
      var areas = new R.UnsignedCharArray();
      areas.resize(nt);
      R.HEAPU8.fill(0, areas.getDataPointer(), areas.getDataPointer() + nt);
      var ctx = new R.rcContext();
      ctx.enableLog(false);
      ctx.enableTimer(false);
      var solid = rc.allocHeightfield(), chf = rc.allocCompactHeightfield();
      var cset = rc.allocContourSet(), pm = rc.allocPolyMesh(), dm = rc.allocPolyMeshDetail();
      try {
        rc.markWalkableTriangles(ctx, c.walkableSlopeAngle, verts, nv, tris, nt, areas);
        var ok = rc.createHeightfield(ctx, solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch) &&
          rc.rasterizeTriangles(ctx, verts, nv, tris, areas, nt, solid, c.walkableClimb);
        if (ok) {
          rc.filterLowHangingWalkableObstacles(ctx, c.walkableClimb, solid);
          rc.filterLedgeSpans(ctx, c.walkableHeight, c.walkableClimb, solid);
          rc.filterWalkableLowHeightSpans(ctx, c.walkableHeight, solid);
          ok = rc.buildCompactHeightfield(ctx, c.walkableHeight, c.walkableClimb, solid, chf) &&
            rc.erodeWalkableArea(ctx, c.walkableRadius, chf) &&
            rc.buildDistanceField(ctx, chf) &&
            rc.buildRegions(ctx, chf, 0, c.minRegionArea, c.mergeRegionArea) &&
            rc.buildContours(ctx, chf, c.maxSimplificationError, c.maxEdgeLen, cset,
              R.RC_CONTOUR_TESS_WALL_EDGES) &&
            rc.buildPolyMesh(ctx, cset, c.maxVertsPerPoly, pm) &&
            rc.buildPolyMeshDetail(ctx, pm, chf, c.detailSampleDist, c.detailSampleMaxError, dm);
        }
        if (!ok) return -2;
        var npolys = pm.get_npolys();
        if (npolys === 0) return -3;
        if (pm.get_nverts() >= 0xffff) return -4;
        for (var p = 0; p < npolys; ++p) pm.set_flags(p, pm.get_areas(p) === rc.WALKABLE_AREA ? 1 : 0);
        var params = new R.dtNavMeshCreateParams();
        Raw.DetourNavMeshBuilder.setPolyMeshCreateParams(params, pm);
        Raw.DetourNavMeshBuilder.setPolyMeshDetailCreateParams(params, dm);
        // What the helpers leave out.
        params.set_walkableHeight(c.agentHeight);
        params.set_walkableRadius(c.agentRadius);
        params.set_walkableClimb(c.agentClimb);
        for (var k = 0; k < 3; ++k) {
          params.set_bmin(k, pm.get_bmin(k));
          params.set_bmax(k, pm.get_bmax(k));
        }
        params.set_cs(c.cs);
        params.set_ch(c.ch);
        params.set_buildBvTree(true);
        var made = Raw.DetourNavMeshBuilder.createNavMeshData(params);
        var data = made.navMeshData, success = made.success;
        R.destroy(made);
        R.destroy(params);
        if (!success) return -5;
        var mesh = new R.NavMesh();
        // The mesh owns the data from here (Detour's DT_TILE_FREE_DATA).
        if (!mesh.initSolo(data)) {
          R.destroy(mesh);
          return -6;
        }
        HewnNav.meshes.push({ R: R, mesh: mesh, query: null, crowd: null, filter: new R.dtQueryFilter() });
        return HewnNav.meshes.length - 1;
      } finally {
        rc.freeHeightfield(solid);
        rc.freeCompactHeightfield(chf);
        rc.freeContourSet(cset);
        rc.freePolyMesh(pm);
        rc.freePolyMeshDetail(dm);
        [verts, tris, areas, ctx].forEach(function (o) { R.destroy(o); });
      }
    },
  },

  hewn_nav_build__deps: ['$HewnNav'],
  hewn_nav_build: function (cfg, verts, nv, tris, nt) {
    try {
      return HewnNav.build(cfg, verts, nv, tris, nt);
    } catch (e) {
      err('hewn-web: navigation build: ' + e);
      return -2;
    }
  },

  // Queries and the crowd, as RecastNavigation::build sets them up; false when either fails.
  hewn_nav_setup__deps: ['$HewnNav'],
  hewn_nav_setup: function (h, maxNodes, maxAgents, maxRadius) {
    var m = HewnNav.meshes[h], R = m.R;
    m.query = new R.NavMeshQuery();
    if (HewnNav.failed(m.query.init(m.mesh, maxNodes))) return 0;
    m.crowd = new R.dtCrowd();
    if (!m.crowd.init(maxAgents, maxRadius, m.mesh.getNavMesh())) return 0;
    // Avoidance set-ups from cheap to thorough, on the crowd's first as a base.
    var base = m.crowd.getObstacleAvoidanceParams(0), p = new R.dtObstacleAvoidanceParams();
    ['velBias', 'weightDesVel', 'weightCurVel', 'weightSide', 'weightToi', 'horizTime', 'gridSize',
      'adaptiveDivs', 'adaptiveRings', 'adaptiveDepth'].forEach(function (f) { p[f] = base[f]; });
    var divs = [5, 5, 7, 7], rings = [2, 2, 2, 3], depth = [1, 2, 3, 3];
    for (var i = 0; i < 4; ++i) {
      p.velBias = 0.5;
      p.adaptiveDivs = divs[i];
      p.adaptiveRings = rings[i];
      p.adaptiveDepth = depth[i];
      m.crowd.setObstacleAvoidanceParams(i, p);
    }
    R.destroy(p);
    m.agentParams = new R.dtCrowdAgentParams();
    m.ref = new R.UnsignedIntRef();
    m.point = new R.Vec3();
    m.over = new R.BoolRef();
    m.polys = new R.UnsignedIntArray();
    m.corners = new R.FloatArray();
    m.cornerFlags = new R.UnsignedCharArray();
    m.cornerRefs = new R.UnsignedIntArray();
    m.count = new R.IntRef();
    m.visited = new R.UnsignedIntArray();
    m.height = new R.FloatRef();
    return 1;
  },

  hewn_nav_free__deps: ['$HewnNav'],
  hewn_nav_free: function (h) {
    var m = HewnNav.meshes[h];
    if (!m) return;
    HewnNav.meshes[h] = null;
    var R = m.R;
    ['crowd', 'query', 'mesh', 'filter', 'agentParams', 'ref', 'point', 'over', 'polys', 'corners',
      'cornerFlags', 'cornerRefs', 'count', 'visited', 'height'].forEach(function (f) { if (m[f]) R.destroy(m[f]); });
  },

  hewn_nav_poly_count__deps: ['$HewnNav'],
  hewn_nav_poly_count: function (h) {
    var m = HewnNav.meshes[h], n = 0;
    for (var i = 0; i < m.mesh.getMaxTiles(); ++i) {
      var header = m.mesh.getTile(i).get_header();
      if (m.R.getPointer(header)) n += header.get_polyCount();
    }
    return n;
  },

  // findNearestPoly: the polygon (0 for none) and the point on it.
  hewn_nav_nearest__deps: ['$HewnNav'],
  hewn_nav_nearest: function (h, posPtr, extPtr, outPtr) {
    var m = HewnNav.meshes[h];
    var st = m.query.findNearestPoly(HewnNav.vec(posPtr), HewnNav.vec(extPtr), m.filter, m.ref, m.point, m.over);
    if (HewnNav.failed(st)) return 0;
    HewnNav.putVec(outPtr, m.point.x, m.point.y, m.point.z);
    return m.ref.value;
  },

  // findPath, the closest point of the last polygon when it falls short, findStraightPath: the
  // corner count (-1 when there is no path) and whether it is partial.
  hewn_nav_path__deps: ['$HewnNav'],
  hewn_nav_path: function (h, startRef, endRef, startPtr, endPtr, maxPolys, cornersPtr, maxCorners, partialPtr) {
    var m = HewnNav.meshes[h], q = m.query;
    startRef >>>= 0;
    endRef >>>= 0;
    var sp = HewnNav.vec(startPtr), ep = HewnNav.vec(endPtr);
    var st = q.findPath(startRef, endRef, sp, ep, m.filter, m.polys, maxPolys);
    var n = m.polys.size;
    if (HewnNav.failed(st) || n === 0) return -1;
    var last = m.polys.get(n - 1) >>> 0;
    var partial = ((st >>> 0) & HewnNav.PARTIAL_RESULT) !== 0 || last !== endRef;
    if (partial && !HewnNav.failed(q.closestPointOnPoly(last, ep, m.point, m.over)))
      ep = [m.point.x, m.point.y, m.point.z];
    m.corners.resize(maxCorners * 3);
    m.cornerFlags.resize(maxCorners);
    m.cornerRefs.resize(maxCorners);
    q.findStraightPath(sp, ep, m.polys, m.corners, m.cornerFlags, m.cornerRefs, m.count, maxCorners, 0);
    var count = Math.max(0, Math.min(m.count.value, maxCorners));
    var R = m.R, from = m.corners.getDataPointer() >> 2;
    HEAPF32.set(R.HEAPF32.subarray(from, from + count * 3), cornersPtr >> 2);
    HEAP32[partialPtr >> 2] = partial ? 1 : 0;
    return count;
  },

  // ---- The crowd ------------------------------------------------------------------------------
  // Agent parameters: radius, height, maxAcceleration, maxSpeed, collisionQueryRange,
  // pathOptimizationRange, separationWeight (floats), updateFlags, obstacleAvoidanceType (ints).
  $hewnNavParams__deps: ['$HewnNav'],
  $hewnNavParams: function (m, ptr) {
    var p = m.agentParams, i = ptr >> 2;
    p.radius = HEAPF32[i];
    p.height = HEAPF32[i + 1];
    p.maxAcceleration = HEAPF32[i + 2];
    p.maxSpeed = HEAPF32[i + 3];
    p.collisionQueryRange = HEAPF32[i + 4];
    p.pathOptimizationRange = HEAPF32[i + 5];
    p.separationWeight = HEAPF32[i + 6];
    p.updateFlags = HEAP32[i + 7];
    p.obstacleAvoidanceType = HEAP32[i + 8];
    p.queryFilterType = 0;
    return p;
  },

  hewn_nav_add_agent__deps: ['$HewnNav', '$hewnNavParams'],
  hewn_nav_add_agent: function (h, posPtr, paramsPtr) {
    var m = HewnNav.meshes[h];
    var idx = m.crowd.addAgent(HewnNav.vec(posPtr), hewnNavParams(m, paramsPtr));
    if (idx >= 0 && HewnNav.partialAt === null) {
      // The flag byte is read where Detour lays it out; checked on the first live agent.
      var ag = m.crowd.getAgent(idx), at = m.R.getPointer(ag);
      HewnNav.partialAt = m.R.HEAPU8[at] === 1 && m.R.HEAPU8[at + 1] === ag.state ? 2 : -1;
    }
    return idx;
  },

  hewn_nav_remove_agent__deps: ['$HewnNav'],
  hewn_nav_remove_agent: function (h, idx) { HewnNav.meshes[h].crowd.removeAgent(idx); },

  hewn_nav_agent_params__deps: ['$HewnNav', '$hewnNavParams'],
  hewn_nav_agent_params: function (h, idx, paramsPtr) {
    var m = HewnNav.meshes[h];
    m.crowd.updateAgentParameters(idx, hewnNavParams(m, paramsPtr));
  },

  hewn_nav_request_move__deps: ['$HewnNav'],
  hewn_nav_request_move: function (h, idx, ref, posPtr) {
    HewnNav.meshes[h].crowd.requestMoveTarget(idx, ref >>> 0, HewnNav.vec(posPtr));
  },

  hewn_nav_reset_move__deps: ['$HewnNav'],
  hewn_nav_reset_move: function (h, idx) { HewnNav.meshes[h].crowd.resetMoveTarget(idx); },

  // Velocities and desired speed to zero: dropping the move target alone lets an agent coast.
  hewn_nav_zero_velocities__deps: ['$HewnNav'],
  hewn_nav_zero_velocities: function (h, idx) {
    var ag = HewnNav.meshes[h].crowd.getEditableAgent(idx);
    for (var k = 0; k < 3; ++k) {
      ag.set_vel(k, 0);
      ag.set_dvel(k, 0);
      ag.set_nvel(k, 0);
    }
    ag.desiredSpeed = 0;
  },

  // The agent on the mesh at once: position, corridor and boundary reset, walking, no speed.
  hewn_nav_place__deps: ['$HewnNav', 'hewn_nav_zero_velocities'],
  hewn_nav_place: function (h, idx, ref, posPtr) {
    var m = HewnNav.meshes[h], ag = m.crowd.getEditableAgent(idx), pos = HewnNav.vec(posPtr);
    for (var k = 0; k < 3; ++k) ag.set_npos(k, pos[k]);
    ag.get_corridor().reset(ref >>> 0, pos);
    HewnNav.checkCorridor(m, ag, ref >>> 0, pos);
    ag.get_boundary().reset();
    if (HewnNav.partialAt > 0) m.R.HEAPU8[m.R.getPointer(ag) + HewnNav.partialAt] = 0;
    ag.topologyOptTime = 0;
    ag.targetReplanTime = 0;
    ag.nneis = 0;
    ag.ncorners = 0;
    ag.state = 1;  // DT_CROWDAGENT_STATE_WALKING
    _hewn_nav_zero_velocities(h, idx);
  },

  // Where the body really is: dtPathCorridor::movePosition (which the bindings leave out) on the
  // corridor in the library's memory, then the agent where the corridor ends up. Should that
  // memory not be laid out as expected, the agent is only put there, and the crowd's update
  // slides its corridor along.
  hewn_nav_set_position__deps: ['$HewnNav'],
  hewn_nav_set_position: function (h, idx, posPtr) {
    var m = HewnNav.meshes[h], R = m.R, ag = m.crowd.getEditableAgent(idx);
    var pos = HewnNav.vec(posPtr), c = HewnNav.corridorAt(m, ag);
    if (c) {
      HewnNav.movePosition(m, c >> 2, pos);
      for (var k = 0; k < 3; ++k) pos[k] = R.HEAPF32[(c >> 2) + k];
    }
    for (var k2 = 0; k2 < 3; ++k2) ag.set_npos(k2, pos[k2]);
  },

  hewn_nav_update__deps: ['$HewnNav'],
  hewn_nav_update: function (h, dt) { HewnNav.meshes[h].crowd.update(dt, null); },

  // An agent as the C++ side reads it: npos, vel, targetPos, targetState, ncorners, the last
  // corner's flags, partial, then up to four corners.
  hewn_nav_agent_state__deps: ['$HewnNav'],
  hewn_nav_agent_state: function (h, idx, outPtr) {
    var m = HewnNav.meshes[h], ag = m.crowd.getAgent(idx), i = outPtr >> 2;
    for (var k = 0; k < 3; ++k) {
      HEAPF32[i + k] = ag.get_npos(k);
      HEAPF32[i + 3 + k] = ag.get_vel(k);
      HEAPF32[i + 6 + k] = ag.get_targetPos(k);
    }
    var n = Math.min(ag.ncorners, 4);
    HEAP32[i + 9] = ag.targetState;
    HEAP32[i + 10] = n;
    HEAP32[i + 11] = n > 0 ? ag.get_cornerFlags(n - 1) : 0;
    HEAP32[i + 12] = HewnNav.partialAt > 0 ? m.R.HEAPU8[m.R.getPointer(ag) + HewnNav.partialAt] : 0;
    for (var c = 0; c < n * 3; ++c) HEAPF32[i + 13 + c] = ag.get_cornerVerts(c);
  },
});
