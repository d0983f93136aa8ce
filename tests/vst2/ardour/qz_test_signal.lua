ardour {
	["type"]    = "dsp",
	name        = "QZ Test Signal",
	category    = "Utility",
	license     = "MIT",
	author      = "qz:Delay tests",
	description = [[Noise that is a function of the transport position alone, different on each channel: silent while the transport stands and before the session's start, so that what a plug-in after it hears can be rendered again outside the host]]
}

function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

function dsp_run (ins, outs, n_samples)
	local pos = Session:transport_sample ()
	local rolling = Session:transport_rolling ()
	for c = 1, #outs do
		local a = outs[c]:array ()
		for s = 1, n_samples do
			local t = pos + s - 1
			if rolling and t >= 0 then
				local x = (t * 1103515245 + c * 2654435761 + 12345) % 2147483648
				a[s] = (x / 2147483648.0 - 0.5) * 0.8
			else
				a[s] = 0
			end
		end
	end
end
