-- Builds the session the test exports: a stereo track whose test signal goes through the
-- plug-in (when PLUGIN names one) with SETTINGS, its panner bypassed, saved; DIR, PLUGIN and
-- SETTINGS come before this file.
AudioEngine:set_backend("None (Dummy)", "", "")
create_session(DIR, "render", 44100)
local track = Session:new_audio_track(2, 2, nil, 1, "In", -1, ARDOUR.TrackMode.Normal, true):front()
local signal = ARDOUR.LuaAPI.new_luaproc(Session, "QZ Test Signal")
assert(not signal:isnil(), "the test signal's script was not found")
track:add_processor_by_index(signal, 0, nil, true)
if PLUGIN then
  local plugin = ARDOUR.LuaAPI.new_plugin(Session, PLUGIN, ARDOUR.PluginType.LXVST, "")
  assert(not plugin:isnil(), "Ardour did not find the VST 2 plug-in " .. PLUGIN)
  track:add_processor_by_index(plugin, 1, nil, true)
  for index, value in pairs(SETTINGS) do ARDOUR.LuaAPI.set_processor_param(plugin, index, value) end
end
track:panner_shell():set_bypassed(true)
Session:save_state("", false, false, false, false, false)
print("saved")
close_session()
