#!/usr/bin/env bash
# Tools/fuzz.sh TARGET SECONDS [libFuzzer options...]
# Builds the fuzz preset's fuzz_TARGET (clang, libFuzzer, address and undefined-behaviour
# sanitizers) with its seed corpus and fuzzes it for SECONDS. New inputs go to the target's
# working corpus, crashes, leaks and time-outs to its crash folder (both under
# build/fuzz/Tools/Fuzz/). Without arguments: lists the targets.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
targets=(serialized_file converting_read json_read lz4_block lzma_block utf paths command_line number_parse base64 encodings archive server_frame socket_receive folder_archive text_data_reader bridge_messages image_decode occlusion_tome light_probes navmesh_tile physics2d_shapes data_table pack_json program_blob rich_text property_list device_profile shell_settings launch_options texture_blocks www_headers room_rules remote_notification preferences asset_bundle sound_open voice_message animation_clip shed_table_messages table_host_intake game5_table_messages ai_card_message picture_index gi_data_files legacy_net_packet legacy_net_state legacy_net_arguments legacy_net_host_list legacy_net_proxy)
if (($# < 2)); then
  echo "usage: Tools/fuzz.sh TARGET SECONDS [libFuzzer options...]" >&2
  echo "targets: ${targets[*]}" >&2
  exit 2
fi
target="$1"
seconds="$2"
shift 2
if [[ ! " ${targets[*]} " =~ " ${target} " ]]; then
  echo "fuzz: unknown target '$target' (targets: ${targets[*]})" >&2
  exit 2
fi
bash "$top/Tools/setup.sh"
cd "$top"
cmake --preset fuzz -S "$top" >/dev/null
cmake --build --preset fuzz --target "fuzz_$target" morva_fuzz_corpus -j "${MORVA_FUZZ_BUILD_JOBS:-$jobs}"
dir="$top/build/fuzz/Tools/Fuzz"
mkdir -p "$dir/work/$target" "$dir/crashes/$target"
exec "$dir/fuzz_$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$dir/crashes/$target/" "$@" "$dir/work/$target" "$dir/corpus/$target"
