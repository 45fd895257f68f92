/* Topolumina WebGL viewer: draws the diagram of webgl.js with the meshes above. */
var gl,ctx2d,redraw=false,shaderProgram,pickProgram,pMatrix=mat4.create(),mvMatrix=mat4.create(),nMatrix=mat3.create();
var vbGlobal=[],vbSNMP=[],vbGroups=[],vbTerrain=null,vbElev=[],vbText=[],vbFont=null,fbPick=null,uintIndex=null;
var textures=[],texturesGlobal=[],texturesSNMP=[],texturesFloor=[],textureFont=null,textureElevb=null,texturesElev=[],texturesText=[],textureWhite=null;
var totalText=0,loadedText=0,loadQueue=[],texturesReady=false;
var vsText="attribute vec3 aPos;attribute vec3 aNormal;attribute vec2 aUV;uniform mat4 uMV;uniform mat4 uP;uniform mat3 uN;uniform mediump vec3 uColor;uniform vec3 uLight;varying vec2 vUV;varying vec3 vLight;"+
"void main(void){gl_Position=uP*uMV*vec4(aPos,1.0);vUV=aUV;vec3 n=uN*aNormal;vLight=vec3(0.4,0.4,0.4)+uColor*max(dot(n,uLight),0.0)*0.8;}";
var fsText="precision mediump float;varying vec2 vUV;varying vec3 vLight;uniform sampler2D uSampler;uniform vec3 uColor;"+
"void main(void){vec4 t=texture2D(uSampler,vUV);gl_FragColor=vec4(t.rgb*vLight,t.a)*vec4(uColor,2.0);}";
var vsPick="attribute vec3 aPos;uniform mat4 uMV;uniform mat4 uP;void main(void){gl_Position=uP*uMV*vec4(aPos,1.0);}";
var fsPick="precision mediump float;uniform vec3 uColor;void main(void){gl_FragColor=vec4(uColor,1.0);}";
function initGL(canvas){
 try{gl=canvas.getContext("experimental-webgl")||canvas.getContext("webgl");}catch(e){gl=null;}
 if(!gl){alert("Could not initialise WebGL.");return false;}
 gl.viewportWidth=canvas.width;gl.viewportHeight=canvas.height;
 uintIndex=gl.getExtension("OES_element_index_uint");
 var mc=document.getElementById("msgcanvas");ctx2d=mc.getContext("2d");ctx2d.font="bold 12px arial";
 initShaders();initBuffers();initFontBuffers();initElevationBuffers();initTextBuffers();initTextures();
 gl.enable(gl.DEPTH_TEST);gl.enable(gl.BLEND);gl.blendFunc(gl.SRC_ALPHA,gl.ONE_MINUS_SRC_ALPHA);
 gl.enable(gl.CULL_FACE);gl.cullFace(gl.FRONT);gl.clearColor(0.7,0.8,1.0,1.0);
 fbPick=gl.createFramebuffer();gl.bindFramebuffer(gl.FRAMEBUFFER,fbPick);
 var ct=gl.createTexture();gl.bindTexture(gl.TEXTURE_2D,ct);gl.texImage2D(gl.TEXTURE_2D,0,gl.RGBA,512,512,0,gl.RGBA,gl.UNSIGNED_BYTE,null);
 gl.texParameteri(gl.TEXTURE_2D,gl.TEXTURE_MIN_FILTER,gl.NEAREST);gl.texParameteri(gl.TEXTURE_2D,gl.TEXTURE_MAG_FILTER,gl.NEAREST);
 var rb=gl.createRenderbuffer();gl.bindRenderbuffer(gl.RENDERBUFFER,rb);gl.renderbufferStorage(gl.RENDERBUFFER,gl.DEPTH_COMPONENT16,512,512);
 gl.framebufferTexture2D(gl.FRAMEBUFFER,gl.COLOR_ATTACHMENT0,gl.TEXTURE_2D,ct,0);gl.framebufferRenderbuffer(gl.FRAMEBUFFER,gl.DEPTH_ATTACHMENT,gl.RENDERBUFFER,rb);
 gl.bindFramebuffer(gl.FRAMEBUFFER,null);gl.bindTexture(gl.TEXTURE_2D,null);gl.bindRenderbuffer(gl.RENDERBUFFER,null);
 requestRedrawScene();return true;
}
function compileShader(type,text){var s=gl.createShader(type);gl.shaderSource(s,text);gl.compileShader(s);
 if(!gl.getShaderParameter(s,gl.COMPILE_STATUS)){alert(gl.getShaderInfoLog(s));}return s;}
function linkProgram(vs,fs,lit){var p=gl.createProgram();gl.attachShader(p,compileShader(gl.VERTEX_SHADER,vs));gl.attachShader(p,compileShader(gl.FRAGMENT_SHADER,fs));gl.linkProgram(p);
 if(!gl.getProgramParameter(p,gl.LINK_STATUS)){alert(gl.getProgramInfoLog(p));}
 p.aPos=gl.getAttribLocation(p,"aPos");p.uMV=gl.getUniformLocation(p,"uMV");p.uP=gl.getUniformLocation(p,"uP");p.uColor=gl.getUniformLocation(p,"uColor");
 if(lit){p.aNormal=gl.getAttribLocation(p,"aNormal");p.aUV=gl.getAttribLocation(p,"aUV");p.uN=gl.getUniformLocation(p,"uN");p.uLight=gl.getUniformLocation(p,"uLight");p.uSampler=gl.getUniformLocation(p,"uSampler");}
 return p;}
function initShaders(){shaderProgram=linkProgram(vsText,fsText,true);pickProgram=linkProgram(vsPick,fsPick,false);}
function makeBuffer(v,i){var b={},r2=0;for(var k=0;k+2<v.length;k+=8){var q=v[k]*v[k]+v[k+1]*v[k+1]+v[k+2]*v[k+2];if(q>r2)r2=q;}b.v=gl.createBuffer();gl.bindBuffer(gl.ARRAY_BUFFER,b.v);gl.bufferData(gl.ARRAY_BUFFER,new Float32Array(v),gl.STATIC_DRAW);
 var big=false;for(var k=0;k<i.length;k++){if(i[k]>65535){big=true;break;}}
 b.i=gl.createBuffer();gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER,b.i);
 if(big&&uintIndex){gl.bufferData(gl.ELEMENT_ARRAY_BUFFER,new Uint32Array(i),gl.STATIC_DRAW);b.type=gl.UNSIGNED_INT;}else{gl.bufferData(gl.ELEMENT_ARRAY_BUFFER,new Uint16Array(i),gl.STATIC_DRAW);b.type=gl.UNSIGNED_SHORT;}
 b.numIndex=(i.numIndex!==undefined)?i.numIndex:i.length;b.imgid=(i.imgid!==undefined)?i.imgid:-1;b.radius=Math.sqrt(r2);return b;}
function groupBuffers(V,I){var out=[];for(var m=0;m<I.nMeshes;m++){out[m]=makeBuffer(V[m],I[m]);}return out;}
function initBuffers(){
 vbGlobal=groupBuffers(meshGlobalV,meshGlobalI);vbSNMP=groupBuffers(meshSNMPV,meshSNMPI);
 for(var g=0;g<meshI.numMeshgroups;g++)vbGroups[g]=groupBuffers(meshV[g],meshI[g]);
 var t=meshTerrainV.slice(0);var tx=terr.tx,ty=terr.ty;
 for(var k=0;k<4;k++){t[k*8+6]=(t[k*8+6]>0.5)?tx:0;t[k*8+7]=(t[k*8+7]>0.5)?ty:0;}
 vbTerrain=makeBuffer(t,meshTerrainI);
}
function initFontBuffers(){var v=[],ix=[];
 for(var c=0;c<224;c++){var r=f[c],u0=r[0]/512,v0=r[1]/512,u1=r[2]/512,v1=r[3]/512;
  v.push(-0.5,0.5,0,0,0,-1,u0,v0, 0.5,0.5,0,0,0,-1,u1,v0, 0.5,-0.5,0,0,0,-1,u1,v1, -0.5,-0.5,0,0,0,-1,u0,v1);
  ix.push(c*4,c*4+1,c*4+2,c*4,c*4+2,c*4+3);}
 vbFont=makeBuffer(v,ix);}
function initElevationBuffers(){for(var i=0;i<c.ne;i++){vbElev[i]=[makeBuffer(c[i].v1,c[i].i1),makeBuffer(c[i].v2,c[i].i2)];}}
function initTextBuffers(){for(var i=0;i<d.ne;i++){vbText[i]=[makeBuffer(d[i].v1,d[i].i1),makeBuffer(d[i].v2,d[i].i2)];}}
function imgNumber(n){if(n<10)return "00"+n;if(n<100)return "0"+n;return ""+n;}
function queueTexture(name,store,key){var img=new Image();totalText++;loadQueue.push({img:img,store:store,key:key});
 img.onload=function(){loadedText++;drawLoading();if(loadedText==totalText)createTextures();};img.src=name;}
function initTextures(){
 queueTexture("img/fontwebgl.png",null,"font");
 for(var g=0;g<meshI.numMeshgroups;g++){textures[g]=[];for(var k=0;k<meshI[g].nTextures;k++)queueTexture("img/img_"+imgNumber(g)+"_"+imgNumber(k)+".png",textures[g],k);}
 for(var k=0;k<meshGlobalI.nTextures;k++)queueTexture("img/gimg_"+imgNumber(k)+".png",texturesGlobal,k);
 for(var k=0;k<meshSNMPI.nTextures;k++)queueTexture("img/simg_"+imgNumber(k)+".png",texturesSNMP,k);
 for(var k=0;k<5;k++)queueTexture("img/floor_"+imgNumber(k)+".png",texturesFloor,k);
 queueTexture("img/elevb.png",null,"elevb");
 for(var i=0;i<c.ne;i++){if(c[i].tc)queueTexture("img/et_"+imgNumber(i)+".png",texturesElev,i);}
 for(var i=0;i<d.ne;i++)queueTexture("img/tt_"+imgNumber(i)+".png",texturesText,i);
 textureWhite=gl.createTexture();gl.bindTexture(gl.TEXTURE_2D,textureWhite);
 gl.texImage2D(gl.TEXTURE_2D,0,gl.RGBA,1,1,0,gl.RGBA,gl.UNSIGNED_BYTE,new Uint8Array([255,255,255,255]));gl.bindTexture(gl.TEXTURE_2D,null);
 drawLoading();}
function drawLoading(){var mc=document.getElementById("msgcanvas");if(!mc||!ctx2d)return;
 var x=Math.floor((mc.width-400)/2),y=Math.floor((mc.height-200)/2);ctx2d.clearRect(0,0,mc.width,mc.height);
 ctx2d.fillStyle="#88F";ctx2d.fillRect(x,y,400,200);ctx2d.fillStyle="#448";ctx2d.fillRect(x,y,400,30);
 ctx2d.strokeStyle="#000";ctx2d.strokeRect(x,y,400,200);ctx2d.fillStyle="#FFF";ctx2d.textBaseline="top";ctx2d.fillText("Loading Textures...",x+10,y+10);
 ctx2d.strokeRect(x+50,y+100,300,20);ctx2d.fillStyle="#000";if(totalText>0)ctx2d.fillRect(x+50,y+100,Math.floor(300*loadedText/totalText),20);}
function isPowerOfTwo(n){return n>0&&(n&(n-1))==0;}
function handleLoadedTexture(img){var t=gl.createTexture();gl.bindTexture(gl.TEXTURE_2D,t);gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL,false);
 gl.texImage2D(gl.TEXTURE_2D,0,gl.RGBA,gl.RGBA,gl.UNSIGNED_BYTE,img);gl.texParameteri(gl.TEXTURE_2D,gl.TEXTURE_MAG_FILTER,gl.NEAREST);
 if(isPowerOfTwo(img.width)&&isPowerOfTwo(img.height)){gl.texParameteri(gl.TEXTURE_2D,gl.TEXTURE_MIN_FILTER,gl.LINEAR_MIPMAP_NEAREST);gl.generateMipmap(gl.TEXTURE_2D);}
 else{/* WebGL 1 keeps mipmaps and repeats to power-of-two sizes */gl.texParameteri(gl.TEXTURE_2D,gl.TEXTURE_MIN_FILTER,gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D,gl.TEXTURE_WRAP_S,gl.CLAMP_TO_EDGE);gl.texParameteri(gl.TEXTURE_2D,gl.TEXTURE_WRAP_T,gl.CLAMP_TO_EDGE);}
 gl.bindTexture(gl.TEXTURE_2D,null);return t;}
function createTextures(){for(var k=0;k<loadQueue.length;k++){var q=loadQueue[k],t=handleLoadedTexture(q.img);
  if(q.key=="font")textureFont=t;else if(q.key=="elevb")textureElevb=t;else q.store[q.key]=t;}
 texturesReady=true;finishLoading();}
function resizeCanvas(w,h){var cv=document.getElementById("webglcanvas");cv.width=w;cv.height=h;
 var mc=document.getElementById("msgcanvas");if(mc){mc.width=w;mc.height=h;drawLoading();}
 if(gl){gl.viewportWidth=w;gl.viewportHeight=h;}requestRedrawScene();}
function requestRedrawScene(){redraw=true;}
function setCamPosition(){mat4.perspective(30,gl.viewportWidth/gl.viewportHeight,1.0,100.0,pMatrix);
 mat4.identity(mvMatrix);mat4.scale(mvMatrix,[1,1,-1]);mat4.rotateX(mvMatrix,crx*Math.PI/180);mat4.rotateY(mvMatrix,cry*Math.PI/180);mat4.translate(mvMatrix,[-cpx,-cpy,-cpz]);}
/* The six planes of the view, so that objects wholly outside it are not drawn at all. */
var planes=[];
function setFrustum(){var m=mat4.create();var P=pMatrix,V=mvMatrix;
 for(var c=0;c<4;c++){for(var r=0;r<4;r++){m[c*4+r]=P[r]*V[c*4]+P[4+r]*V[c*4+1]+P[8+r]*V[c*4+2]+P[12+r]*V[c*4+3];}}
 planes=[];for(var k=0;k<3;k++){for(var s=-1;s<=1;s+=2){var a=m[3]+s*m[k],b=m[7]+s*m[4+k],c=m[11]+s*m[8+k],d=m[15]+s*m[12+k],l=Math.sqrt(a*a+b*b+c*c)||1;planes.push([a/l,b/l,c/l,d/l]);}}}
function inView(o,b){var r=b.radius*Math.max(Math.abs(o.sx),Math.abs(o.sy),Math.abs(o.sz));
 for(var k=0;k<planes.length;k++){var q=planes[k];if(q[0]*o.px+q[1]*o.py+q[2]*o.pz+q[3]<-r)return false;}return true;}
function setLighting(p){var l=vec3.create([-0.5,-1.0,1.0]);vec3.normalize(l);vec3.scale(l,-1);gl.uniform3fv(p.uLight,l);}
function setMatrixUniforms(p,mv){gl.uniformMatrix4fv(p.uP,false,pMatrix);gl.uniformMatrix4fv(p.uMV,false,mv);
 if(p.uN){if(mat4.toInverseMat3(mv,nMatrix))mat3.transpose(nMatrix);gl.uniformMatrix3fv(p.uN,false,nMatrix);}}
function setObjColor(p,r,g,b){gl.uniform3f(p.uColor,r,g,b);}
function placeMatrix(o){var m=mat4.create(mvMatrix);mat4.translate(m,[o.px,o.py,o.pz]);mat4.rotateZ(m,o.rz*Math.PI/180);
 mat4.rotateY(m,o.ry*Math.PI/180);mat4.rotateX(m,o.rx*Math.PI/180);if(o.sx!==undefined)mat4.scale(m,[o.sx,o.sy,o.sz]);return m;}
function bindBuffer(p,b){gl.bindBuffer(gl.ARRAY_BUFFER,b.v);gl.vertexAttribPointer(p.aPos,3,gl.FLOAT,false,32,0);
 if(p.aNormal!==undefined){gl.vertexAttribPointer(p.aNormal,3,gl.FLOAT,false,32,12);gl.vertexAttribPointer(p.aUV,2,gl.FLOAT,false,32,24);}
 gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER,b.i);}
function drawObject(b,mv,tex,r,g,bl){if(!b)return;var p=shaderProgram;bindBuffer(p,b);gl.activeTexture(gl.TEXTURE0);gl.bindTexture(gl.TEXTURE_2D,tex||textureWhite);
 gl.uniform1i(p.uSampler,0);setObjColor(p,r,g,bl);setMatrixUniforms(p,mv);gl.drawElements(gl.TRIANGLES,b.numIndex,b.type,0);}
function drawObject_2(b,mv,r,g,bl){if(!b)return;var p=pickProgram;bindBuffer(p,b);setObjColor(p,r,g,bl);setMatrixUniforms(p,mv);gl.drawElements(gl.TRIANGLES,b.numIndex,b.type,0);}
function groupOf(mg){return mg==-1?vbGlobal:(mg==-2?vbSNMP:vbGroups[mg]);}
function groupTextures(mg){return mg==-1?texturesGlobal:(mg==-2?texturesSNMP:textures[mg]);}
function useProgram(p){gl.useProgram(p);gl.enableVertexAttribArray(p.aPos);
 if(p.aNormal!==undefined){gl.enableVertexAttribArray(p.aNormal);gl.enableVertexAttribArray(p.aUV);}
 else{if(shaderProgram.aNormal>=0)gl.disableVertexAttribArray(shaderProgram.aNormal);if(shaderProgram.aUV>=0)gl.disableVertexAttribArray(shaderProgram.aUV);}}
function drawElevations(){for(var i=0;i<c.ne;i++){var e=c[i],m=mat4.create(mvMatrix);
 drawObject(vbElev[i][0],m,textureElevb,e.cr,e.cg,e.cb);
 drawObject(vbElev[i][1],m,e.tc?texturesElev[i]:texturesFloor[e.ft],e.cr,e.cg,e.cb);}}
function drawTextElements(){for(var i=0;i<d.ne;i++){var t=d[i],m=placeMatrix(t);
 drawObject(vbText[i][0],m,texturesText[i],1,1,1);drawObject(vbText[i][1],m,texturesText[i],t.cr,t.cg,t.cb);}}
function drawText(){gl.disable(gl.CULL_FACE);for(var i=0;i<a.ne;i++){var e=a[i];if(e.ns!=1)continue;
 var s=String(e.n),m=mat4.create(mvMatrix);mat4.translate(m,[e.tpx,e.tpy,e.tpz]);mat4.rotateY(m,-cry*Math.PI/180);mat4.rotateX(m,-crx*Math.PI/180);
 mat4.scale(m,[0.125,0.25,1]);mat4.translate(m,[-(s.length-1)/2,0,0]);
 bindBuffer(shaderProgram,vbFont);gl.bindTexture(gl.TEXTURE_2D,textureFont);setObjColor(shaderProgram,0,0,0);
 for(var k=0;k<s.length;k++){var code=s.charCodeAt(k);if(code<32||code>255)code=63;setMatrixUniforms(shaderProgram,m);
  gl.drawElements(gl.TRIANGLES,6,vbFont.type,(code-32)*12);mat4.translate(m,[1,0,0]);}}
 gl.enable(gl.CULL_FACE);}
function drawScene(){window.requestAnimationFrame(drawScene);if(!redraw||!texturesReady)return;redraw=false;
 gl.bindFramebuffer(gl.FRAMEBUFFER,null);gl.viewport(0,0,gl.viewportWidth,gl.viewportHeight);gl.clearColor(0.7,0.8,1.0,1.0);gl.clear(gl.COLOR_BUFFER_BIT|gl.DEPTH_BUFFER_BIT);
 setCamPosition();setFrustum();useProgram(shaderProgram);setLighting(shaderProgram);
 gl.disable(gl.CULL_FACE);var fm=mat4.create(mvMatrix);mat4.scale(fm,[2*terr.sx,1,2*terr.sy]);drawObject(vbTerrain,fm,texturesFloor[terr.texture],1,1,1);gl.enable(gl.CULL_FACE);
 for(var i=0;i<a.ne;i++){var e=a[i],grp=groupOf(e.mg);if(!grp)continue;var mb=grp[e.me];if(!mb||!inView(e,mb))continue;var tx=groupTextures(e.mg);
  drawObject(mb,placeMatrix(e),mb.imgid>=0&&tx?tx[mb.imgid]:null,e.cr,e.cg,e.cb);}
 for(var i=0;i<b.ne;i++){for(var j=0;j<b[i].ne;j++){var s=b[i][j],gb=vbGlobal[s.me];if(gb&&inView(s,gb))drawObject(gb,placeMatrix(s),gb.imgid>=0?texturesGlobal[gb.imgid]:null,s.cr,s.cg,s.cb);}}
 drawElevations();drawTextElements();drawText();M.framesDrawn++;}
function drawScene_2(){gl.disable(gl.DITHER);gl.bindFramebuffer(gl.FRAMEBUFFER,fbPick);gl.viewport(0,0,512,512);gl.clearColor(1,1,1,1);gl.clear(gl.COLOR_BUFFER_BIT|gl.DEPTH_BUFFER_BIT);
 setCamPosition();setFrustum();useProgram(pickProgram);
 for(var i=0;i<a.ne;i++){var e=a[i],grp=groupOf(e.mg);if(!grp||!grp[e.me]||!inView(e,grp[e.me]))continue;drawObject_2(grp[e.me],placeMatrix(e),1/255,((i>>8)&255)/255,(i&255)/255);}
 for(var i=0;i<b.ne;i++){for(var j=0;j<b[i].ne;j++){var s=b[i][j];if(vbGlobal[s.me]&&inView(s,vbGlobal[s.me]))drawObject_2(vbGlobal[s.me],placeMatrix(s),2/255,((i>>8)&255)/255,(i&255)/255);}}
 gl.clearColor(0.7,0.8,1.0,1.0);}
