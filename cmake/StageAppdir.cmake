# cmake -DSOURCE=<appdir> -DTARGET=<staged appdir> -P StageAppdir.cmake
# Copies the default application directory except the text sources of the
# packed databases and of the crawler settings, which the build puts into
# place itself. Unchanged files are not copied again.
if(EXISTS ${SOURCE})
  file(COPY ${SOURCE}/ DESTINATION ${TARGET} PATTERN "*.mvc.txt" EXCLUDE PATTERN "setting.set.txt" EXCLUDE)
endif()
