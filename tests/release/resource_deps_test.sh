#!/bin/sh
# Every file of the art folder rebuilds the compiled resources when it changes: make is asked
# what it would do were each file new (-W, which touches nothing), and must rebuild them.
#   resource_deps_test.sh MAKE BUILD_DIR ART_DIR
make=$1 build=$2 art=$3
makefile=resources/CMakeFiles/qz_resources.dir/build.make
res=resources/CMakeFiles/qz_resources.dir/qzDelay.rc.res
if [ ! -f "$build/$makefile" ]; then
  echo "not a Makefile build: nothing to ask"
  exit 77
fi
if ! "$make" -s -C "$build" -q -f "$makefile" "$res"; then
  echo "FAIL the resources are not up to date: build first"
  exit 1
fi
failures=0
for file in "$art"/*; do
  if "$make" -s -C "$build" -n -W "$file" -f "$makefile" "$res" | grep -q "qzDelay.rc.res"; then
    echo "ok   $file rebuilds the resources"
  else
    echo "FAIL $file changes and the resources stay as they are"
    failures=$((failures + 1))
  fi
done
echo "resources: $failures failure(s)"
[ "$failures" -eq 0 ]
