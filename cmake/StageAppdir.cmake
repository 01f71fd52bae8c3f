# cmake -DSOURCE=<appdir> -DTARGET=<staged appdir> -P StageAppdir.cmake
# Copies the default application directory except the text sources of the
# packed databases, which the build packs into place itself. Unchanged files
# are not copied again.
if(EXISTS ${SOURCE})
  file(COPY ${SOURCE}/ DESTINATION ${TARGET} PATTERN "*.mvc.txt" EXCLUDE)
endif()
